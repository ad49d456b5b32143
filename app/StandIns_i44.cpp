// Temporary stand-ins (StandIns_i44.h); deleted when branch i44 meets the
// branches that build the real ones.

#include "app/StandIns_i44.h"

#include <algorithm>
#include <array>

#include "base/CallLog.h"
#include "base/TextConvert.h"

namespace gesk {

// Compares the text exactly, so the extension must be lower-case with its dot: ".PNG", "png" and
// the empty text are all refused.
bool IsOpenableExtension(const std::string& extension) {
  static const std::array<const char*, 12> kOpenable = {".jpg", ".jpeg", ".png",    ".tga",
                                                        ".tif", ".tiff", ".bmp",    ".rvl",
                                                        ".kvp", ".kvx",  ".kvxmob", ".psd"};
  return std::find(kOpenable.begin(), kOpenable.end(), extension) != kOpenable.end();
}

// Leaves out ".rvl" and ".kvxmob", which can be opened but not saved; SaveToPath answers them with
// a message.
bool IsSavableExtension(const std::string& extension) {
  static const std::array<const char*, 10> kSavable = {".jpg",  ".jpeg", ".png", ".tga", ".tif",
                                                       ".tiff", ".bmp",  ".kvp", ".kvx", ".psd"};
  return std::find(kSavable.begin(), kSavable.end(), extension) != kSavable.end();
}

// Name and patterns alternate, separated by bars, and the first pair covers all formats together.
// Only the first label is converted, as the rest is plain ASCII.
std::string BuildOpenFilter() {
  return Utf8ToSjis("画像ファイル") +
         "|*.bmp;*.png;*.jpeg;*.jpg;*.tga;*.tif;*.tiff;*.kvp;*.kvx;*.kvxbin;*.kvxmob;*.rvl;*.psd"
         "|kelvor+ (*.kvp)|*.kvp|kelvor+ (*.kvx+.kvxbin)|*.kvx;*.kvxbin|PSD (*.psd)|*.psd"
         "|PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg;*.jpeg|TGA (*.tga)|*.tga"
         "|TIFF (*.tif)|*.tif;*.tiff";
}

// Records the path and creates no lock.
void CreateDocumentLock(TMainForm&, const std::string& documentPath) {
  StandInCalls().Add("CreateDocumentLock", {}, documentPath);
}

void InstallScriptFile(const std::string& path) {
  StandInCalls().Add("TFormBrush::InstallScriptFile", {}, path);
}

// Answers false, as a cancelled dialog would, so the caller must treat the document as unsaved.
bool ShowSaveAsDialog(TMDIChild&, const std::string& folder) {
  StandInCalls().Add("TMDIChild::ShowSaveAsDialog", {}, folder);
  return false;
}

}  // namespace gesk
