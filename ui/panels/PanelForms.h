#pragma once

// Creates every tool panel once, hidden, into its global instance, and
// destroys them again; PanelLinks() (PanelLinks.h) reaches them.

namespace gesk {

void CreatePanelForms();
void DestroyPanelForms();

}  // namespace gesk
