#include "app/DocumentLocks.h"

#include <tinyxml.h>
#include <unistd.h>

#include "base/XmlHelpers.h"

namespace gesk {

void DeleteAllDocumentLocks(const std::string& settingsFolder) {
  std::string list = settingsFolder;
  if (!list.empty() && list.back() != '/') list += '/';
  list += "lock.xml";

  TiXmlDocument doc;
  if (XmlLoadFile(doc, list)) {
    const TiXmlElement* root = doc.RootElement();
    if (root && root->ValueStr() == "Files") {
      for (const TiXmlElement* file = root->FirstChildElement("File"); file;
           file = file->NextSiblingElement("File")) {
        const std::string path = XmlGetAttribute(file, "name");
        if (path.find(".lock") != std::string::npos) unlink(path.c_str());
      }
    }
  }
  unlink(list.c_str());
}

}  // namespace gesk
