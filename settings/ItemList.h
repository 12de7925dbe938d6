// The program's one container: a circular, doubly linked list of untyped item
// pointers that remembers the node it reached last, so that a loop over the
// indices 0, 1, 2, ... costs one node step per access.
#ifndef QUORBINET_SETTINGS_ITEMLIST_H
#define QUORBINET_SETTINGS_ITEMLIST_H

#include <cstdint>
#include <functional>

// Base of every item that an owning list deletes. It must be the first (or
// only) base of the item's class, so that the item's address is that of its
// CListItem and the untyped pointer the list keeps can be turned back into it.
class CListItem
{
  public:
    virtual ~CListItem() = default;
};

class CItemList
{
  public:
    // An owning list deletes its remaining items when it is destroyed;
    // each of them must then be a CListItem (or null).
    explicit CItemList(bool owning = false) : ownsItems(owning) {}
    CItemList(const CItemList&) = delete;
    CItemList& operator=(const CItemList&) = delete;
    ~CItemList();

    std::uint32_t GetCount() const { return count; }

    void AddHead(void* item);
    void AddTail(void* item);
    // index 0 adds at the head, index == count at the tail; in between the item
    // takes the index and the cursor moves to the tail. False past count.
    bool InsertAt(std::uint32_t index, void* item);
    // Null both for a stored null and for an index not below the count.
    void* GetAt(std::uint32_t index) const;
    // False, changing nothing, when the index is out of range.
    bool SetAt(std::uint32_t index, void* item, void** oldItem = nullptr);
    // Frees the node but never deletes its item; the cursor goes back to the head.
    bool RemoveAt(std::uint32_t index, void** item = nullptr);
    // Frees every node; the items are not deleted.
    void RemoveAll();
    // Frees, in one pass from the tail to the head, the node of every item that
    // isToRemove is true for, and never deletes the items; the cursor goes
    // back to the head. The order of the others stays.
    void RemoveWhere(const std::function<bool(void*)>& isToRemove);

  private:
    friend struct CItemListInspector;

    struct CNode
    {
        CNode* next;
        void* item;
        CNode* prev;
    };

    // Walks the cursor to the node of index, never around the ring; null when
    // the index is not below the count.
    CNode* Reach(std::uint32_t index) const;
    void LinkBefore(CNode* position, CNode* node);
    void Unlink(CNode* node);
    void DeleteItems();

    std::uint32_t count = 0;
    CNode* head = nullptr;
    CNode* tail = nullptr;
    // Moved by the read-only GetAt too: it caches the position, it is not part
    // of the list's value.
    mutable CNode* cursor = nullptr;
    mutable std::int32_t cursorIndex = 0;
    bool ownsItems;
};

#endif
