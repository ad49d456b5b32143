/*
 * Holds the one tool record and the busy byte as file-local state, and maps the current kind to
 * the field that remembers its sub-tool.
 */
#include "document/ToolState.h"

namespace gesk {

namespace {

TToolState g_toolState;
uint8_t g_busy = 0;

// The slot of the remembered sub-tool of a kind, or null.
template <class TState>
auto* SubToolSlot(TState& s) {
  // Taken from s, the type is a pointer to const for a const record, so setter and getter share
  // this lookup.
  decltype(&s.brushTool) slot = nullptr;
  switch (s.kind) {
    case TToolState::kBrushKind:
      slot = &s.brushTool;
      break;
    case TToolState::kShapeKind:
      slot = &s.shapeTool;
      break;
    case TToolState::kMaterialKind:
      slot = &s.materialTool;
      break;
    case TToolState::kPathKind:
      slot = &s.pathTool;
      break;
    case TToolState::kSelectKind:
      slot = &s.selectTool;
      break;
    case TToolState::kTransformKind:
      slot = &s.transformTool;
      break;
    case TToolState::kViewKind:
      slot = &s.viewTool;
      break;
    default:
      break;
  }
  return slot;
}

}  // namespace

void TToolState::SetSubTool(int32_t sub) {
  if (int32_t* slot = SubToolSlot(*this)) *slot = sub;
}

int32_t TToolState::GetSubTool() const {
  const int32_t* slot = SubToolSlot(*this);
  return slot ? *slot : -1;
}

TToolState& GetToolState() { return g_toolState; }

void ResetToolState() { g_toolState.Clear(); }

uint8_t GetBusyFlag() { return g_busy; }

void SetBusyFlag(uint8_t value) { g_busy = value; }

CBusyScope::CBusyScope() : acquired_(g_busy == 0) {
  if (acquired_) g_busy = 1;
}

CBusyScope::~CBusyScope() {
  // A scope nested in another found the flag set and acquired nothing, so its end leaves the outer
  // scope's flag alone.
  if (acquired_) g_busy = 0;
}

}  // namespace gesk
