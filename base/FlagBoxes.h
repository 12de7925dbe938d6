// Check boxes that each show one flag of an object: the table of a dialog's
// boxes shows the flags and takes them back.
#ifndef QUORBINET_BASE_FLAGBOXES_H
#define QUORBINET_BASE_FLAGBOXES_H

#include <windows.h>

#include <cstddef>
#include <cstdint>

template <class Object> struct CFlagBox
{
    int id;
    std::uint32_t Object::*flag;
};

template <class Object, std::size_t Count>
void ShowFlags(HWND dialog, const CFlagBox<Object> (&boxes)[Count], const Object& object)
{
    for (const CFlagBox<Object>& box : boxes)
        CheckDlgButton(dialog, box.id, object.*box.flag ? BST_CHECKED : BST_UNCHECKED);
}

template <class Object, std::size_t Count>
void TakeFlags(HWND dialog, const CFlagBox<Object> (&boxes)[Count], Object& object)
{
    for (const CFlagBox<Object>& box : boxes)
        object.*box.flag = IsDlgButtonChecked(dialog, box.id) == BST_CHECKED ? 1 : 0;
}

#endif
