#pragma once

// Temporary stand-ins for what the save branch (i43) builds: the extension
// lists, the open-dialog filter and the document locks; and for the brush
// panel's script install and the Save-As dialog. This file is deleted when
// branch i44 meets the branches that build the real ones; the callers keep
// their calls.

#include <string>

namespace gesk {

class TMainForm;
class TMDIChild;

// The extensions (lower case, with the dot) a recent entry may be reopened
// with, and those Save may write in place.
bool IsOpenableExtension(const std::string& extension);
bool IsSavableExtension(const std::string& extension);
// The open dialog's filter: pairs of description and patterns, all joined
// by '|' (Shift_JIS).
std::string BuildOpenFilter();
// Takes the lock of a document (recorded only).
void CreateDocumentLock(TMainForm& form, const std::string& documentPath);
// The brush panel adds a brush script to its library (recorded only).
void InstallScriptFile(const std::string& path);
// The document window's Save-As dialog starting in a folder (recorded only;
// answers false).
bool ShowSaveAsDialog(TMDIChild& child, const std::string& folder);

}  // namespace gesk
