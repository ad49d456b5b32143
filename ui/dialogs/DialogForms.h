#pragma once

// Creates every dialog form once, hidden, into its global instance, and
// destroys them again.

namespace gesk {

void CreateDialogForms();
void DestroyDialogForms();

}  // namespace gesk
