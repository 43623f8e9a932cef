// Finding the application's documents: templates by kind, open documents
// by path, and bringing one to the front.
#pragma once

#include <string>

class wxDocManager;
class wxDocTemplate;
class wxDocument;

// Kind names of the documents (compared without regard to case).
inline constexpr const char* kKindGSet = "GKavrelSet";
inline constexpr const char* kKindSet = "KavrelSet";
inline constexpr const char* kKindEvent = "KavrelEvent";
inline constexpr const char* kKindArchive = "KavrelArchive";

bool EqualsNoCase(const std::string& a, const std::string& b);
// A unit-set kind of either family.
bool IsSetKind(const std::string& kind);
// The kind of a document's template ("" without one).
std::string KindOf(wxDocument* doc);
// The document's file, or its title while it has none.
std::string PathOf(wxDocument* doc);

wxDocTemplate* TemplateOfKind(wxDocManager* manager, const std::string& kind);
// The open document of the template (any template when t is nullptr) whose
// file is path; orTitle also takes a document whose title is path.
wxDocument* FindOpenDocument(wxDocManager* manager, wxDocTemplate* t, const std::string& path, bool orTitle = false);
// Gives the document's window the focus and brings it to the front.
void ActivateDocument(wxDocument* doc);
