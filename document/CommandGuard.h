#pragma once

// A command run as one piece: when memory runs out part way (std::bad_alloc
// from any depth), the document, its selection and its history go back to
// what they were before the command, and the user is told once.

#include <functional>

namespace gesk {

class CMangaEngine;
class CMangaUndo;
class CUndoView;

// Runs the command on the document. When it runs out of memory, the steps it
// recorded are undone and forgotten, the history (the undone steps and the
// oldest ones included), the modified mark and the current layer are put
// back, the out-of-memory warning is shown and false is returned. Without a
// document or history only the warning is left. Guards nest: an inner one
// takes back only its own command.
bool RunDocumentCommand(CMangaEngine* document, CMangaUndo* undo, CUndoView* view,
                        const std::function<void()>& command);

}  // namespace gesk
