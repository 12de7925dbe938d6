/*
 * Links, walks and frees the nodes of a ring in which no link is null, so loops are bounded by
 * count, not by an end marker. Adding goes through LinkBefore and removal through Unlink, which
 * keep count and the ring in step. Access by index goes through Reach, which moves the shared
 * cursor even for a read, so two threads cannot read one list at the same time without a lock.
 */
#include "settings/ItemList.h"

#include "base/Report.h"

CItemList::~CItemList()
{
    // The items go first, since only the nodes that RemoveAll frees still point to them.
    if (ownsItems)
        DeleteItems();
    RemoveAll();
}

void CItemList::DeleteItems()
{
    CNode* node = tail;
    for (std::uint32_t left = count; left > 0; --left, node = node->prev)
        delete static_cast<CListItem*>(node->item);
}

// Links node in before position, or makes it the only node of an empty list.
// The caller moves head, tail and the cursor.
void CItemList::LinkBefore(CNode* position, CNode* node)
{
    if (position == nullptr)
    {
        node->next = node;
        node->prev = node;
    }
    else
    {
        node->next = position;
        node->prev = position->prev;
        position->prev->next = node;
        position->prev = node;
    }
    ++count;
}

void CItemList::AddHead(void* item)
{
    // In a ring, the place before head is also the place after tail. AddHead and AddTail therefore
    // link alike and differ only in which end pointer moves to the new node.
    CNode* node = new CNode{nullptr, item, nullptr};
    LinkBefore(head, node);
    head = node;
    if (tail == nullptr)
        tail = node;
    cursor = node;
    cursorIndex = 0;
}

void CItemList::AddTail(void* item)
{
    CNode* node = new CNode{nullptr, item, nullptr};
    LinkBefore(head, node);
    tail = node;
    if (head == nullptr)
        head = node;
    cursor = node;
    // LinkBefore has already raised count, so the new tail has index count - 1.
    cursorIndex = static_cast<std::int32_t>(count - 1);
}

bool CItemList::InsertAt(std::uint32_t index, void* item)
{
    if (index > count)
        return false;
    if (index == 0)
    {
        AddHead(item);
        return true;
    }
    if (index == count)
    {
        AddTail(item);
        return true;
    }
    // With items A, B, C and index 1, Reach finds B and the new node goes between A and B; count
    // becomes 4 and the cursor goes to C at index 3.
    CNode* position = Reach(index);
    LinkBefore(position, new CNode{nullptr, item, nullptr});
    cursor = tail;
    cursorIndex = static_cast<std::int32_t>(count - 1);
    return true;
}

CItemList::CNode* CItemList::Reach(std::uint32_t index) const
{
    // An empty list returns here for every index, so its null cursor is not reported below.
    if (index >= count)
        return nullptr;
    if (ReportIf(cursor == nullptr || cursorIndex < 0 || static_cast<std::uint32_t>(cursorIndex) >= count))
        return nullptr;
    // At most one of the two loops runs. From index 4, reaching 6 takes two steps forward and
    // reaching 1 takes three back.
    for (; static_cast<std::uint32_t>(cursorIndex) < index; ++cursorIndex)
        cursor = cursor->next;
    for (; static_cast<std::uint32_t>(cursorIndex) > index; --cursorIndex)
        cursor = cursor->prev;
    return cursor;
}

void* CItemList::GetAt(std::uint32_t index) const
{
    CNode* node = Reach(index);
    return node == nullptr ? nullptr : node->item;
}

bool CItemList::SetAt(std::uint32_t index, void* item, void** oldItem)
{
    CNode* node = Reach(index);
    if (node == nullptr)
        return false;
    // The replaced item is not deleted, even by an owning list; without oldItem the list's pointer
    // to it is lost.
    if (oldItem != nullptr)
        *oldItem = node->item;
    node->item = item;
    return true;
}

bool CItemList::RemoveAt(std::uint32_t index, void** item)
{
    CNode* node = Reach(index);
    if (node == nullptr)
        return false;
    if (item != nullptr)
        *item = node->item;
    Unlink(node);
    return true;
}

void CItemList::RemoveWhere(const std::function<bool(void*)>& isToRemove)
{
    // left keeps the starting count because Unlink lowers count during the pass, and previous is
    // read before Unlink can free the node.
    CNode* node = tail;
    for (std::uint32_t left = count; left > 0; --left)
    {
        CNode* previous = node->prev;
        if (isToRemove(node->item))
            Unlink(node);
        node = previous;
    }
    cursor = head;
    cursorIndex = 0;
}

// Frees the node; the cursor goes back to the head.
void CItemList::Unlink(CNode* node)
{
    --count;
    if (count == 0)
    {
        head = nullptr;
        tail = nullptr;
        cursor = nullptr;
    }
    else
    {
        // head and tail move on while the node's own links are still intact.
        if (node == head)
            head = node->next;
        if (node == tail)
            tail = node->prev;
        node->prev->next = node->next;
        node->next->prev = node->prev;
        cursor = head;
    }
    cursorIndex = 0;
    delete node;
}

void CItemList::RemoveAll()
{
    // Each Unlink puts the cursor back on the head, so after the first removal Reach takes no
    // steps.
    while (count > 0)
        RemoveAt(0);
}
