#pragma once

// What the selection operations share: the current selection with the
// document and undo history it belongs to, and the selection step.

#include <cstdint>
#include <string>

#include "image/NRect.h"

namespace gesk {

class CEditHost;
class CMangaControl;
class CMangaEngine;
class CMangaSelect;
class CMangaUndo;

struct TSelectTarget {
  CMangaEngine* document = nullptr;
  CMangaUndo* undo = nullptr;
  CMangaControl* control = nullptr;
  CMangaSelect* selection = nullptr;
  int32_t index = -1;
};

// False when there is no document, undo history, tool state or selection.
bool ResolveSelectTarget(CEditHost* host, TSelectTarget& target);

// The selection step over the rect of the mask, with the selection's
// present shape kind.
void PushSelectionStep(const TSelectTarget& target, const NRECT& rect, const std::string& label);
// The same over the whole mask.
void PushWholeSelectionStep(const TSelectTarget& target, const std::string& label);

}  // namespace gesk
