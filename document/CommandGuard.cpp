#include "document/CommandGuard.h"

#include <new>

#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"

namespace gesk {

bool RunDocumentCommand(CMangaEngine* document, CMangaUndo* undo, CUndoView* view,
                        const std::function<void()>& command) {
  CMangaUndo::TCommandMark mark;
  if (undo) mark = undo->BeginCommand();
  const bool modified = document && document->IsModified();
  const int32_t layers = document ? document->GetLayerCount() : 0;
  const int32_t current = document ? document->GetCurrentLayerIndex() : -1;
  const int32_t layerIds = document ? document->GetLayerIdCounter() : 0;
  const uint8_t busy = GetBusyFlag();
  const bool reshaping = document && document->IsReshaping();
  try {
    command();
    if (undo) undo->EndCommand(mark);
    return true;
  } catch (const std::bad_alloc&) {
  }
  // A long operation stopped part way leaves the busy flag as it found it.
  SetBusyFlag(busy);
  int64_t bytes = 0;
  if (document && undo) {
    document->SetReshaping(reshaping);
    undo->TakeBackCommand(mark, *document, view);
    if (modified)
      document->SetModified();
    else
      document->ClearModified();
    document->SetLayerIdCounter(layerIds);
    // The current layer again, with the before-edit copies taken from it
    // (the command may have taken them from a layer it made).
    try {
      if (document->GetLayerCount() == layers) document->SetCurrentLayer(current);
    } catch (const std::bad_alloc&) {
    }
  } else if (undo) {
    undo->EndCommand(mark);
  }
  if (document) bytes = int64_t(document->GetWidth()) * document->GetHeight() * 4;
  ShowNotEnoughMemory(bytes);
  return false;
}

}  // namespace gesk
