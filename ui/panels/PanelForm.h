#pragma once

// What every tool panel shares: a tool window of its own, hidden until the
// user or the window reset shows it, and the shown flag that keeps the user's
// choice of visibility while the Tab key hides the panels. While a panel's
// work is still to come its operations record their calls (base/CallLog.h).

#include <QWidget>

#include <initializer_list>
#include <string>

namespace gesk {

class TPanelForm : public QWidget {
 public:
  // formClass names the calls ("TFormLayer"); the object is named like the
  // form's global instance ("FormLayer"); section is the form's part of the
  // settings ("LayerWindow").
  TPanelForm(const char* formClass, const char* caption, const char* section);

  bool shown = false;

  void FormResize() { Record("FormResize"); }
  // Writes the form's section of the settings.
  void SaveSettings();

 protected:
  // Places the panel at its default place: sets the shown flag and shows it.
  void ShowAtDefault(const char* member);
  void Record(const char* member, std::initializer_list<double> args = {},
              const std::string& text = {}) const;

 private:
  std::string formClass_;
  std::string section_;
};

}  // namespace gesk
