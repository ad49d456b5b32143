#pragma once

// How a form is shown modally while its work is still to come: the show
// returns at once, without an event loop. It answers Cancel, unless a test
// scripted the next show of that form (the script fills the controls as a
// user would, and the show answers OK) or the program asked the form to
// answer OK with what it holds (the new-page dialog, so that a page can be
// made before its dialog is built).

#include <QDialog>
#include <QString>

#include <functional>

namespace gesk {

// Modal results as the forms give them.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

using TModalScript = std::function<void(QDialog&)>;

// Queues an OK answer for the next modal show of the form named (its object
// name, "FormSnapName"); the script, if any, runs on the form first.
void ScriptModalOk(const QString& formName, TModalScript fill = {});
// The same with the answer given (mrOk or mrCancel).
void ScriptModal(const QString& formName, TModalScript fill, int answer);
// Forgets every queued answer.
void ClearModalScripts();
// Whether the form answers OK when nothing is scripted.
void SetModalAnswersOk(const QString& formName, bool ok);

// The answer of one modal show of the dialog, taking a scripted answer.
int ShowModalAtOnce(QDialog& dialog);

// The forms whose work is done show for real: a scripted answer as above
// (the form shown while its script runs, as a user sees it), else, once
// the program has switched real shows on, the dialog's own modal loop;
// else Cancel.
int ExecModal(QDialog& dialog);
void SetModalExec(bool on);
// A scripted answer, else OK for a form set to answer OK, else as ExecModal.
int ShowModalForm(QDialog& dialog);

}  // namespace gesk
