// The resource table: objects a document opened (fetches, bodies, sockets) under numeric ids.
#pragma once

#include "ipc.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace velmor::platform {

using ResourceId = std::uint32_t;

class Resource {
  public:
    virtual ~Resource() = default;
    // Called once when the resource leaves the table (closed by the page or its document gone):
    // cancel what is in flight, release what is held.
    virtual void close() {}
};

// Thread-safe. Ids are never reused while the process runs.
class ResourceTable {
  public:
    ResourceId add(DocumentId owner, std::shared_ptr<Resource> resource);
    std::shared_ptr<Resource> get(ResourceId id) const;
    template <class T> std::shared_ptr<T> get_as(ResourceId id) const {
        return std::dynamic_pointer_cast<T>(get(id));
    }
    // Takes the resource out of the table without closing it, or null.
    std::shared_ptr<Resource> take(ResourceId id);
    // Removes and closes it; false when there was none.
    bool close(ResourceId id);
    // The page's close: only a resource of that document; false otherwise.
    bool close(ResourceId id, DocumentId owner);
    // Closes every resource the document opened.
    void close_document(DocumentId document);

  private:
    struct Entry {
        DocumentId owner;
        std::shared_ptr<Resource> resource;
    };
    mutable std::mutex mutex_;
    std::map<ResourceId, Entry> entries_;
    ResourceId next_id_ = 1;
};

} // namespace velmor::platform
