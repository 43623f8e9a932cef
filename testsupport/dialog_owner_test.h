// The fixture of dialog tests: a shown frame that owns the dialogs.
#pragma once

#include <gtest/gtest.h>
#include <wx/frame.h>

class DialogOwnerTest : public testing::Test {
protected:
    void SetUp() override {
        owner = new wxFrame(nullptr, wxID_ANY, "owner");
        owner->Show();
    }
    void TearDown() override { owner->Destroy(); }
    wxFrame* owner = nullptr;
};
