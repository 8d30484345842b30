// SPDX-License-Identifier: MIT
#pragma once

// Large XML documents for the benchmarks, made on the spot so that nothing large is kept in the
// repository.

#include <string>

namespace treskel::bench {

// A library catalogue: shelves of 100 books, each book an element with two attributes and four
// text elements (title, author, year, summary), some of them in Chinese script. With 200
// shelves, 100,201 elements and about 7 MB; each shelf adds about 34 KB.
void WriteCatalogue(const std::string& fileName, int shelves = 200);

// The same books without shelves: 20,000 books directly under the document element, the widest
// node a user can expand.
void WriteFlatCatalogue(const std::string& fileName);

// One wide node: the document element Wide with that many children <Item n="i">Value i</Item>
// (400,000 make about 14 MB).
void WriteWideNode(const std::string& fileName, int children);

} // namespace treskel::bench
