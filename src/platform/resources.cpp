/*
 * Keeps shared resources under numeric IDs, each tied to the document that owns it. A mutex guards
 * the map and the ID counter; closing methods first move the resource out under the lock and call
 * its close after releasing it.
 */
#include "platform/resources.h"

#include <vector>

namespace velmor::platform {

ResourceId ResourceTable::add(DocumentId owner, std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    ResourceId id = next_id_++;
    entries_.emplace(id, Entry{owner, std::move(resource)});
    return id;
}

// The caller shares ownership, so the resource stays alive even if its entry is removed meanwhile.
std::shared_ptr<Resource> ResourceTable::get(ResourceId id) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.resource;
}

std::shared_ptr<Resource> ResourceTable::take(ResourceId id) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) {
        return nullptr;
    }
    auto resource = std::move(it->second.resource);
    entries_.erase(it);
    return resource;
}

bool ResourceTable::close(ResourceId id) {
    auto resource = take(id);
    if (!resource) {
        return false;
    }
    resource->close(); // outside the lock: closing may touch the table
    return true;
}

bool ResourceTable::close(ResourceId id, DocumentId owner) {
    std::shared_ptr<Resource> resource;
    {
        // Does not use take: the owner must be checked and the entry removed under one lock, and
        // another document's entry must stay untouched.
        std::lock_guard lock(mutex_);
        auto it = entries_.find(id);
        if (it == entries_.end() || it->second.owner != owner) {
            return false;
        }
        resource = std::move(it->second.resource);
        entries_.erase(it);
    }
    resource->close();
    return true;
}

void ResourceTable::close_document(DocumentId document) {
    // Collected first, so that no resource is closed while the map is being walked.
    std::vector<std::shared_ptr<Resource>> closing;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.owner == document) {
                closing.push_back(std::move(it->second.resource));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& resource : closing) {
        resource->close();
    }
}

} // namespace velmor::platform
