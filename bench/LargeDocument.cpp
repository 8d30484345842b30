// SPDX-License-Identifier: MIT
#include "LargeDocument.h"

#include <fstream>
#include <stdexcept>

namespace treskel::bench {
namespace {

// Only the flat catalogue uses this count, 200 * 100 = 20,000 books. It equals the default of
// WriteCatalogue's shelves parameter, so both must change together for the two files to hold the
// same books.
constexpr int kShelves = 200;
constexpr int kBooksPerShelf = 100;

// Every value comes from number, so runs give identical files: book 3 gets isbn 978-0-100003-3,
// lang zh and year 1803.
void WriteBook(std::ofstream& out, int number, const std::string& indent) {
    const std::string n = std::to_string(number);
    const bool chinese = number % 3 == 0;
    out << indent << "<Book isbn=\"978-0-" << (100000 + number) << "-" << number % 10
        << "\" lang=\"" << (chinese ? "zh" : "en") << "\">\n"
        << indent << "\t<Title>"
        << (chinese ? "紅樓夢 第" + n + "卷" : "The Book of Days, part " + n) << "</Title>\n"
        << indent << "\t<Author>" << (chinese ? "曹雪芹" : "A. N. Author") << " " << number % 97
        << "</Author>\n"
        << indent << "\t<Year>" << 1800 + number % 220 << "</Year>\n"
        << indent << "\t<Summary>Volume " << n
        << " of the collection: a long account of ordinary lives, told in many short chapters, "
           "with notes on the places, the seasons and the people who appear in it.</Summary>\n"
        << indent << "</Book>\n";
}

// The returned stream already holds the XML declaration, so callers go straight on to the document
// element.
std::ofstream Open(const std::string& fileName) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("Cannot write " + fileName);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    return out;
}

} // namespace

void WriteCatalogue(const std::string& fileName, int shelves) {
    std::ofstream out = Open(fileName);
    out << "<Library>\n";
    for (int shelf = 0; shelf < shelves; ++shelf) {
        // The cast is needed because 'A' + shelf % 8 is an int and would print as a number; shelf
        // 9 gets room B.
        out << "\t<Shelf id=\"" << shelf << "\" room=\"" << static_cast<char>('A' + shelf % 8)
            << "\">\n";
        // Numbers run on across shelves, so book 5 of shelf 2 is 205, as in the flat catalogue.
        for (int book = 0; book < kBooksPerShelf; ++book)
            WriteBook(out, shelf * kBooksPerShelf + book, "\t\t");
        out << "\t</Shelf>\n";
    }
    out << "</Library>\n";
}

void WriteFlatCatalogue(const std::string& fileName) {
    std::ofstream out = Open(fileName);
    out << "<Library>\n";
    for (int book = 0; book < kShelves * kBooksPerShelf; ++book)
        WriteBook(out, book, "\t");
    out << "</Library>\n";
}

void WriteWideNode(const std::string& fileName, int children) {
    std::ofstream out = Open(fileName);
    out << "<Wide>\n";
    // With children at 0, Wide holds just a line break.
    for (int item = 0; item < children; ++item)
        out << "\t<Item n=\"" << item << "\">Value " << item << "</Item>\n";
    out << "</Wide>\n";
}

} // namespace treskel::bench
