/*
 * Keeps a tree of keys and values behind the CSettingsKey interface. The store and every key
 * opened from it share one state, which holds the root and the count and limit of changes, while
 * each key also shares ownership of its own node. Reads go straight to the node; whatever alters
 * the tree first asks Change for permission, so one limit covers all keys of a store.
 */
#include "settings/MemoryStore.h"

#include <cctype>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace
{

// Orders names by their lower-case characters and puts a shorter name before a longer one that
// starts with it: "Icons" and "ICONS" are one map entry, and "Log" comes before "LogFile".
struct CCaseless
{
    bool operator()(const std::string& left, const std::string& right) const
    {
        // The unsigned char parameter matters: tolower is undefined for the negative values that a
        // plain char can have.
        const auto lower = [](unsigned char c) { return std::tolower(c); };
        for (std::size_t i = 0; i < left.size() && i < right.size(); ++i)
            if (lower(left[i]) != lower(right[i]))
                return lower(left[i]) < lower(right[i]);
        return left.size() < right.size();
    }
};

struct CStoredValue
{
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
};

struct CMemoryNode
{
    std::map<std::string, CStoredValue, CCaseless> values;
    std::map<std::string, std::shared_ptr<CMemoryNode>, CCaseless> subkeys;
    // Set once the node has left the tree; keys that still hold it check this before doing
    // anything.
    bool deleted = false;
};

// Makes new nodes all the way down, so no later change in one tree shows in the other.
std::shared_ptr<CMemoryNode> CopyTree(const CMemoryNode& node)
{
    auto copy = std::make_shared<CMemoryNode>();
    copy->values = node.values;
    for (const auto& [name, subkey] : node.subkeys)
        copy->subkeys.emplace(name, CopyTree(*subkey));
    return copy;
}

// Keys opened on a deleted subtree see it as deleted, as registry handles do.
void MarkDeleted(CMemoryNode& node)
{
    node.deleted = true;
    for (auto& [name, subkey] : node.subkeys)
        MarkDeleted(*subkey);
}

// The names of path, without the empty ones that doubled or outer
// backslashes leave.
std::vector<std::string> PathNames(const char* path)
{
    // "\A\\B\" gives A and B, and an empty path gives no names at all.
    std::vector<std::string> names;
    std::string name;
    for (const char* c = path;; ++c)
    {
        if (*c == '\\' || *c == '\0')
        {
            if (!name.empty())
                names.push_back(std::move(name));
            // A moved-from string has unspecified contents, so it must be cleared before it
            // collects the next name.
            name.clear();
            if (*c == '\0')
                return names;
        }
        else
            name += *c;
    }
}

} // namespace

struct CMemoryStoreState
{
    std::shared_ptr<CMemoryNode> root = std::make_shared<CMemoryNode>();
    // The largest value stands for no limit in practice.
    std::size_t changesLeft = std::numeric_limits<std::size_t>::max();
    std::size_t changes = 0;

    // False when the change must fail.
    bool Change()
    {
        if (changesLeft == 0)
            return false;
        --changesLeft;
        ++changes;
        return true;
    }
};

namespace
{

class CMemoryKey final : public CSettingsKey
{
  public:
    CMemoryKey(std::shared_ptr<CMemoryStoreState> storeState, std::shared_ptr<CMemoryNode> keyNode)
        : state(std::move(storeState)), node(std::move(keyNode))
    {
    }

    std::unique_ptr<CSettingsKey> OpenSubkey(const char* path, bool create) override
    {
        std::shared_ptr<CMemoryNode> current = node;
        if (current->deleted)
            return nullptr;
        // A path without names skips the loop and yields another key on the same node.
        for (const std::string& name : PathNames(path))
        {
            auto found = current->subkeys.find(name);
            if (found == current->subkeys.end())
            {
                // Each missing key costs one change of its own. With one change left, creating A\B
                // adds A, fails at B and returns null, and A stays.
                if (!create || !state->Change())
                    return nullptr;
                found = current->subkeys.emplace(name, std::make_shared<CMemoryNode>()).first;
            }
            current = found->second;
        }
        return std::make_unique<CMemoryKey>(state, current);
    }

    bool QueryValue(const char* name, std::uint32_t& type, std::vector<unsigned char>& data) const override
    {
        if (node->deleted)
            return false;
        const auto found = node->values.find(name);
        if (found == node->values.end())
            return false;
        type = found->second.type;
        data = found->second.data;
        return true;
    }

    bool SetValue(const char* name, std::uint32_t type, const void* data, std::size_t size) override
    {
        if (node->deleted || !state->Change())
            return false;
        const auto* bytes = static_cast<const unsigned char*>(data);
        // Replacing a value also counts as a change, even with equal data. The name keeps the
        // spelling it was first stored with, since the map finds the existing entry.
        node->values[name] = CStoredValue{type, std::vector<unsigned char>(bytes, bytes + size)};
        return true;
    }

    bool DeleteValue(const char* name) override
    {
        if (node->deleted)
            return false;
        const auto found = node->values.find(name);
        // A value that is not there counts as deleted and uses up no change.
        if (found == node->values.end())
            return true;
        if (!state->Change())
            return false;
        node->values.erase(found);
        return true;
    }

    bool DeleteSubtree(const char* path) override
    {
        std::vector<std::string> names = PathNames(path);
        // Without a name the path means this key itself, which cannot be deleted through itself;
        // this is what protects the root.
        if (node->deleted || names.empty())
            return false;
        const std::string last = names.back();
        names.pop_back();
        CMemoryNode* parent = node.get();
        for (const std::string& name : names)
        {
            const auto found = parent->subkeys.find(name);
            // A missing key on the way, like a missing last one, means there is nothing to delete:
            // the result is true and no change is spent.
            if (found == parent->subkeys.end())
                return true;
            parent = found->second.get();
        }
        const auto found = parent->subkeys.find(last);
        if (found == parent->subkeys.end())
            return true;
        // The whole subtree costs a single change, however many keys it holds.
        if (!state->Change())
            return false;
        // Marking comes before erasing, because the erase may free the nodes; those that open keys
        // still hold live on, marked as deleted.
        MarkDeleted(*found->second);
        parent->subkeys.erase(found);
        return true;
    }

    std::vector<std::string> SubkeyNames() const override { return NamesOf(node->subkeys); }
    std::vector<std::string> ValueNames() const override { return NamesOf(node->values); }

  private:
    // Gives the names in the caseless order of the map, and none for a deleted key.
    template <typename Map> std::vector<std::string> NamesOf(const Map& entries) const
    {
        std::vector<std::string> names;
        if (!node->deleted)
            for (const auto& entry : entries)
                names.push_back(entry.first);
        return names;
    }

    std::shared_ptr<CMemoryStoreState> state;
    std::shared_ptr<CMemoryNode> node;
};

} // namespace

CMemoryStore::CMemoryStore() : state(std::make_shared<CMemoryStoreState>()) {}

CMemoryStore::CMemoryStore(const CMemoryStore& other) : state(std::make_shared<CMemoryStoreState>())
{
    // Only the tree is taken over; the count of changes starts again at 0.
    state->root = CopyTree(*other.state->root);
}

CMemoryStore& CMemoryStore::operator=(const CMemoryStore& other)
{
    // Takes the new state of a temporary copy. Keys opened on this store earlier keep the old
    // state and go on working on the old tree, apart from the store.
    if (this != &other)
        state = CMemoryStore(other).state;
    return *this;
}

CMemoryStore::~CMemoryStore() = default;

std::unique_ptr<CSettingsKey> CMemoryStore::Root() const
{
    return std::make_unique<CMemoryKey>(state, state->root);
}

void CMemoryStore::StopChangesAfter(std::size_t changes)
{
    // Counts from this call on, whatever was changed before; 0 makes the very next change fail.
    state->changesLeft = changes;
}

std::size_t CMemoryStore::Changes() const
{
    return state->changes;
}
