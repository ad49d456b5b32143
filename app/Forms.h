#pragma once

// Every tool panel and dialog of the program, created once at start-up after
// the main window and hidden until used, and destroyed at exit.

namespace gesk {

void CreateForms();
void DestroyForms();

}  // namespace gesk
