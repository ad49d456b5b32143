#pragma once

// Points the settings folder of the main windows a test makes at a fresh
// temporary folder ($XDG_CONFIG_HOME), and back again afterwards, so no test
// reads or writes the user's own settings.

#include <QTemporaryDir>

#include <cstdlib>
#include <string>

class CPrivateSettings {
 public:
  CPrivateSettings() {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    setenv("XDG_CONFIG_HOME", home.path().toUtf8().constData(), 1);
  }
  ~CPrivateSettings() {
    if (hadOld_)
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  CPrivateSettings(const CPrivateSettings&) = delete;
  CPrivateSettings& operator=(const CPrivateSettings&) = delete;

  QTemporaryDir home;

 private:
  bool hadOld_ = false;
  std::string old_;
};
