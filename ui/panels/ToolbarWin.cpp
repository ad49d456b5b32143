#include "ui/panels/ToolbarWin.h"

#include "document/MangaSystem.h"

namespace gesk {

TFormToolbar* FormToolbar = nullptr;

namespace {

// Kind and sub-tool of each slot; -1: the kind keeps its remembered sub-tool.
struct TSlot {
  int32_t kind, sub;
};
constexpr TSlot kSlots[kToolSlotCount] = {
    {TToolState::kBrushKind, 0},     {TToolState::kBrushKind, 3},
    {TToolState::kBrushKind, 1},     {TToolState::kBrushKind, 2},
    {TToolState::kShapeKind, 0},     {TToolState::kShapeKind, 1},
    {TToolState::kShapeKind, 2},     {TToolState::kShapeKind, 3},
    {TToolState::kShapeKind, 4},     {TToolState::kShapeKind, 7},
    {TToolState::kMaterialKind, 2},  {TToolState::kPathKind, -1},
    {TToolState::kShapeKind, 5},     {TToolState::kMaterialKind, 0},
    {TToolState::kTransformKind, 0}, {TToolState::kTransformKind, 1},
    {TToolState::kSelectKind, 0},    {TToolState::kSelectKind, 1},
    {TToolState::kSelectKind, 2},    {TToolState::kSelectKind, 3},
    {TToolState::kSelectKind, 4},    {TToolState::kSelectKind, 5},
    {TToolState::kSelectKind, 6},    {TToolState::kSelectKind, 7},
    {TToolState::kViewKind, 2},      {TToolState::kViewKind, 5},
    {TToolState::kViewKind, 0},      {TToolState::kViewKind, 1},
    {TToolState::kViewKind, 3},      {TToolState::kViewKind, 4},
};

constexpr int32_t kSelectPenSlot = 22;
constexpr int32_t kSelectEraseSlot = 23;

}  // namespace

int32_t ToolSlotFromState(const TToolState& tool) {
  for (int32_t slot = kToolSlotCount - 1; slot > 0; --slot) {
    const TSlot& s = kSlots[slot];
    if (tool.kind == s.kind && (s.sub < 0 || tool.GetSubTool() == s.sub)) return slot;
  }
  return 0;
}

TFormToolbar::TFormToolbar() : TPanelForm("TFormToolbar", "ツール", "ToolWindow") {}

void TFormToolbar::SelectTool(int32_t slot, bool remember) {
  if (slot < 0 || slot >= kToolSlotCount) return;
  Record("SelectTool", {double(slot), remember ? 1.0 : 0.0});
  if (system_) {
    system_->SetQuickMask(false);
    if (slot == kSelectPenSlot || slot == kSelectEraseSlot) {
      system_->SetQuickMask(true);
      system_->SetQuickMaskErase(slot == kSelectEraseSlot ? 1 : 0);
    }
  }
  TToolState& tool = GetToolState();
  tool.kind = kSlots[slot].kind;
  if (kSlots[slot].sub >= 0) tool.SetSubTool(kSlots[slot].sub);
  if (remember) userTool = tool;
}

}  // namespace gesk
