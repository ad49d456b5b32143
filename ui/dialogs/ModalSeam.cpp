/*
 * Answers modal shows from queues kept per form and keyed by the dialog's object name. A show
 * first takes the front entry of its form's queue; when that gives mrNone it falls back, depending
 * on the function called, to the set of forms that answer OK, to the dialog's own loop, or to
 * mrCancel. The queues, the set and the switch for real shows are function-local statics, so they
 * last for the whole run.
 */
#include "ui/dialogs/ModalSeam.h"

#include <deque>
#include <map>
#include <set>
#include <utility>

namespace gesk {

namespace {

struct TScripted {
  TModalScript fill;
  int answer = mrOk;
};

std::map<QString, std::deque<TScripted>>& Scripts() {
  static std::map<QString, std::deque<TScripted>> scripts;
  return scripts;
}

bool& RealShows() {
  static bool on = false;
  return on;
}

// The next scripted answer of the form, its script run while shown (when
// show is set); mrNone when none is queued.
int TakeScripted(QDialog& dialog, bool show) {
  auto it = Scripts().find(dialog.objectName());
  if (it == Scripts().end() || it->second.empty()) return mrNone;
  // The entry leaves the queue before its script runs, so a script that shows the same form again
  // gets the next entry.
  TScripted next = std::move(it->second.front());
  it->second.pop_front();
  if (show) dialog.show();
  if (next.fill) next.fill(dialog);
  if (show) dialog.hide();
  return next.answer;
}

std::set<QString>& AnswersOk() {
  static std::set<QString> forms;
  return forms;
}

}  // namespace

void ScriptModalOk(const QString& formName, TModalScript fill) {
  ScriptModal(formName, std::move(fill), mrOk);
}

void ScriptModal(const QString& formName, TModalScript fill, int answer) {
  Scripts()[formName].push_back({std::move(fill), answer});
}

// The OK set and the real-show switch stay as they are.
void ClearModalScripts() { Scripts().clear(); }

void SetModalAnswersOk(const QString& formName, bool ok) {
  if (ok)
    AnswersOk().insert(formName);
  else
    AnswersOk().erase(formName);
}

int ShowModalAtOnce(QDialog& dialog) {
  if (const int answer = TakeScripted(dialog, false); answer != mrNone) return answer;
  return AnswersOk().count(dialog.objectName()) ? mrOk : mrCancel;
}

int ExecModal(QDialog& dialog) {
  if (const int answer = TakeScripted(dialog, true); answer != mrNone) return answer;
  if (!RealShows()) return mrCancel;
  return dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void SetModalExec(bool on) { RealShows() = on; }

int ShowModalForm(QDialog& dialog) {
  if (const int answer = TakeScripted(dialog, true); answer != mrNone) return answer;
  if (AnswersOk().count(dialog.objectName())) return mrOk;
  if (!RealShows()) return mrCancel;
  return dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

}  // namespace gesk
