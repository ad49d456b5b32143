#pragma once

// File > Print and File > Print settings on the program's one printer.

class QPrinter;
class QWidget;

namespace gesk {

class TMDIChild;

// The printer the program prints on: high resolution, whole sheet
// addressable, so (0, 0) is the paper's corner.
QPrinter& MainPrinter();

// The print options for the document, then, on OK, the copies asked for
// and the document printed. Nothing without a document.
void PrintCommand(TMDIChild* child);
// Qt's print dialog on the program's printer.
void PrintSetupCommand(QWidget* parent);

}  // namespace gesk
