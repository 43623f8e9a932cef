// The document kinds of the program, as the application registers them.
#pragma once

#include <string>

class wxDocManager;
class wxDocument;

// Registers the templates of the unit-set documents (and, where they exist,
// the event and archive documents) in their order.
void RegisterDocumentTemplates(wxDocManager& manager);

// What the application asks of its unit-set documents.
class CSetDocumentServices {
public:
    virtual ~CSetDocumentServices() = default;
    // Saves the document when its automatic save is due.
    virtual bool DoPendingAutoSave() = 0;
    // The configuration name (the title without folder and extension).
    virtual std::string ConfigurationName() const = 0;
};

// The services of a document, or nullptr when it is not a unit-set document.
CSetDocumentServices* SetDocumentServices(wxDocument* document);
