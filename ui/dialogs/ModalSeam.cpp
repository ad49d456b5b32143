#include "ui/dialogs/ModalSeam.h"

#include <deque>
#include <map>
#include <set>

namespace gesk {

namespace {

std::map<QString, std::deque<TModalScript>>& Scripts() {
  static std::map<QString, std::deque<TModalScript>> scripts;
  return scripts;
}

std::set<QString>& AnswersOk() {
  static std::set<QString> forms;
  return forms;
}

}  // namespace

void ScriptModalOk(const QString& formName, TModalScript fill) {
  Scripts()[formName].push_back(std::move(fill));
}

void ClearModalScripts() { Scripts().clear(); }

void SetModalAnswersOk(const QString& formName, bool ok) {
  if (ok)
    AnswersOk().insert(formName);
  else
    AnswersOk().erase(formName);
}

int ShowModalAtOnce(QDialog& dialog) {
  const QString name = dialog.objectName();
  auto it = Scripts().find(name);
  if (it != Scripts().end() && !it->second.empty()) {
    TModalScript fill = std::move(it->second.front());
    it->second.pop_front();
    if (fill) fill(dialog);
    return mrOk;
  }
  return AnswersOk().count(name) ? mrOk : mrCancel;
}

}  // namespace gesk
