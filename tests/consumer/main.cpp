// SPDX-License-Identifier: MIT
#include <treskel/Treskel.h>

#include <iostream>

int main() {
    treskel::TTreskel treskel;
    treskel.GetNode("/Family//My/@Name");
    std::cout << treskel.CurrentPath() << " " << treskel.FindNode("/Family/My").Xml() << "\n";
    // The library's exceptions are caught here by their own types, also across a shared library.
    treskel.SetRaiseErrors(true);
    try {
        treskel.FindNode("/Family/Nobody");
        return 1;
    } catch (const treskel::LookupError& error) {
        std::cout << error.Path() << "\n";
    }
    return treskel.CurrentPath() == "/Family" ? 0 : 1;
}
