// The overlay levels of an older-family unit as dialog 141 edits them, and
// one overlay level for every chosen unit (dialog 159 of the older family).
#pragma once

#include <string>
#include <vector>

#include "config/g_overlay_levels.h"
#include "config/level_programs.h"
#include "units/control_unit.h"

class CKavrelSetDoc;

inline constexpr int kOverlayRows = CControlUnit::kLevelEntries;

struct OlderOverlayLevels {
    std::string unitName;
    WORD unitAddress = 0;
    ProgramChoices programs;
    std::vector<std::string> roomNames;
    // The room selected in the set, plus 1 (0 none).
    int selRoomPlusOne = 0;
    LevelTime start[kLevelCount];
    LevelTime end[kLevelCount];
    // Room entries: 0 all rooms in the first row and no room in the others,
    // else room index + 1.
    int room[kLevelCount][kOverlayRows]{};
    // Program choices: a common key, minus an own or free slot, 0 none.
    int slot[kLevelCount][kOverlayRows]{};
    BOOL active[kLevelCount]{};
};

// False when the unit does not exist or its lock cannot be had.
bool FillOlderOverlayLevels(CKavrelSetDoc& doc, int unitIndex, int roomIndex, OlderOverlayLevels* out);
bool ApplyOlderOverlayLevels(CKavrelSetDoc& doc, int unitIndex, const OlderOverlayLevels& levels);

// The level the dialog opens with: the highest level naming the selected
// room; else the first inactive level, whose first row is then proposed for
// that room (*pPresetRoom, 0 when nothing is proposed); else level 1.
int ChooseStartingLevel(const OlderOverlayLevels& levels, int* pPresetRoom);

bool FillGlobalOlderOverlay(CKavrelSetDoc& doc, GlobalOverlayLevel* out);
bool ApplyGlobalOlderOverlay(CKavrelSetDoc& doc, const GlobalOverlayLevel& level);

CControlUnit::OVERLAYTIME ToOverlayTime(const LevelTime& t);
