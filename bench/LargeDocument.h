#pragma once

// Large XML documents for the benchmarks, made on the spot so that nothing large is kept in the
// repository.

#include <string>

namespace treskel::bench {

// A library catalogue: 200 shelves of 100 books, each book an element with two attributes and
// four text elements (title, author, year, summary), some of them in Chinese script. 100,201
// elements, about 7 MB.
void WriteCatalogue(const std::string& fileName);

// The same books without shelves: 20,000 books directly under the document element, the widest
// node a user can expand.
void WriteFlatCatalogue(const std::string& fileName);

} // namespace treskel::bench
