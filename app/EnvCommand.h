#pragma once

// File > Environment settings.

namespace gesk {

class TMainForm;

// Copies the main window's settings into the environment dialog, shows it
// and, on OK, takes the values back and refreshes what shows them.
void EnvironmentCommand(TMainForm& form);

}  // namespace gesk
