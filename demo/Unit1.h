#pragma once

// The demonstration window: four buttons that write the sample document to one file, through
// the document layer and through paths, and read it back both ways, showing every value read in
// a message box of its own.

#include <QWidget>

#include <string>

class QPushButton;

namespace treskel::gui {
class Dialogs;
}

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // fileName is the sample file that every button writes or reads; dialogs shows the values
    // and the errors.
    TForm1(std::string fileName, treskel::gui::Dialogs& dialogs, QWidget* parent = nullptr);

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

    std::string fileName_;
    treskel::gui::Dialogs& dialogs_;
};
