// The drawing panes of the two unit families' set windows. They draw alike
// (the family's differences live in the unit snapshots the document hands
// them); only the G family's pane hands the end of a link on to its
// document.
#pragma once

#include "views/set_scroll_view.h"

class CGKavrelSetView : public CSetScrollView {
public:
    using CSetScrollView::CSetScrollView;

protected:
    bool RelaysLinkDown() const override { return true; }
};

class CKavrelSetView : public CSetScrollView {
public:
    using CSetScrollView::CSetScrollView;
};
