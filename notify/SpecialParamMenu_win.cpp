/*
 * Pops up the parameter menu at the mouse pointer and turns the command it yields into parameter
 * text through a single table, which also decides which commands InsertSpecialParam accepts.
 */
#include "notify/SpecialParamMenu.h"

#include "base/MenuPopup.h"
#include "resources/resource.h"

namespace
{

struct CParamCommand
{
    UINT command;
    const char* parameter;
};

const CParamCommand kParamCommands[] = {
    {IDM_PARAM_ACCOUNT, "%N"}, {IDM_PARAM_AUTHOR, "%A"},  {IDM_PARAM_DATE, "%D"},
    {IDM_PARAM_TEXT, "%T"},    {IDM_PARAM_SUBJECT, "%S"}, {IDM_PARAM_PERCENT, "%%"},
};

} // namespace

void ShowSpecialParamMenu(HWND owner)
{
    POINT pointer = {};
    GetCursorPos(&pointer);
    TrackMenuPopup(owner, POPUP_SPECIAL_PARAMS, pointer.x, pointer.y, TPM_CENTERALIGN | TPM_VCENTERALIGN);
}

bool InsertSpecialParam(HWND edit, UINT command)
{
    for (const CParamCommand& param : kParamCommands)
        if (param.command == command)
        {
            // With nothing selected, EM_REPLACESEL inserts at the caret, so IDM_PARAM_DATE puts %D
            // there.
            SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(param.parameter));
            SetFocus(edit);
            return true;
        }
    return false;
}
