#include <treskel/Treskel.h>

#include <iostream>

int main() {
    treskel::TTreskel treskel;
    treskel.GetNode("/Family//My/@Name");
    std::cout << treskel.CurrentPath() << " " << treskel.FindNode("/Family/My").Xml() << "\n";
    return treskel.CurrentPath() == "/Family" ? 0 : 1;
}
