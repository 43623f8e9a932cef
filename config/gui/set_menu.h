// The menu bar of the set windows of both families; the G family's Servis
// menu also carries the connect switch.
#pragma once

class wxMenuBar;

wxMenuBar* BuildSetMenuBar(bool familyG);
