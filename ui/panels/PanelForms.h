#pragma once

// Creates every tool panel once, hidden, into its global instance, and
// destroys them again.

namespace gesk {

void CreatePanelForms();
void DestroyPanelForms();

}  // namespace gesk
