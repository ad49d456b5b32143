#include "ui/panels/ObjectClipboard.h"

#include "base/CallLog.h"
#include "document/MangaEngine.h"
#include "ui/panels/ObjectWin.h"

namespace gesk {

bool CanPasteObjects() {
  StandInCalls().Add("CanPasteObjects");
  return false;
}

void CopyObjects() { StandInCalls().Add("CopyObjects"); }

void CutObjects() { StandInCalls().Add("CutObjects"); }

void PasteObjects() { StandInCalls().Add("PasteObjects"); }

void MarkCutObjects(const std::vector<CMangaEngine*>& openDocuments) {
  StandInCalls().Add("MarkCutObjects", {double(openDocuments.size())});
  for (CMangaEngine* document : openDocuments)
    if (document) document->ClearCutMarks();
  if (FormObject) FormObject->Redraw();
}

}  // namespace gesk
