// SPDX-License-Identifier: MIT
#pragma once

// The demonstration window: four buttons that write the sample document to one file, through
// the document layer and through paths, and read it back both ways, showing every value read in
// a message box of its own.
//
// Names. The window was first laid out in a form designer; the code keeps the names it had
// there, in that designer's conventions, as the editor's window does (editor/tkMain.h):
// - T... is a class: TForm1 is this window, the designer's first form.
// - F... is a field that is not a control: FFileName, the sample file; FDialogs, the boxes.
// - Button1 to Button4 are the numbered names the designer gave the buttons; a handler is named
//   after its control and event (Button1Click runs when Button1 is clicked).

#include <QWidget>

#include <string>

class QPushButton;

namespace treskel::gui {
class Dialogs;
}

namespace treskel::demo {

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // fileName is the sample file that every button writes or reads; dialogs shows the values
    // and the errors.
    TForm1(std::string fileName, gui::Dialogs& dialogs, QWidget* parent = nullptr);

    QPushButton* Button1; // writes through the document layer
    QPushButton* Button2; // writes through paths
    QPushButton* Button3; // reads through the document layer
    QPushButton* Button4; // reads through paths and a node-list walk

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

private:
    QPushButton* AddButton(int left, int top, const char* name);
    void Show(const std::string& text);

    std::string FFileName;
    gui::Dialogs& FDialogs;
};

} // namespace treskel::demo
