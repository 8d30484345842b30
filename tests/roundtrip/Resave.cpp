// Loads an XML file with the document layer and saves it to another file.

#include "XmlDom.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: treskel_resave IN OUT\n";
        return 2;
    }
    try {
        treskel::XmlDocument document;
        document.LoadFromFile(argv[1]);
        document.SaveToFile(argv[2]);
    } catch (const treskel::Exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
