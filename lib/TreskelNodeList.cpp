// Node lists: the items directly under a path, walked with a cursor, cached per base path.

#include "NodeListCache.h"

namespace treskel {

TTreskelNodeList::TTreskelNodeList(TTreskel* owner, std::string basePath)
    : FOwner(owner), FBasePath(std::move(basePath)) {}

TTreskelNodeList::~TTreskelNodeList() = default;

} // namespace treskel
