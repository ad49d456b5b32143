#include "fileio/PsdComposite.h"

namespace gesk {

// Stands in until the PSD reader exists: no PSD file is read yet.
bool ReadPsdComposite(const std::string&, CImage32&) { return false; }

}  // namespace gesk
