// CKeyList: a singly linked list of records under 16-bit keys, kept in
// ascending key order, with a cursor that the last operation leaves on a
// node. No lock of its own: the owning document guards it.
#pragma once

#include <new>
#include <utility>

#include "platform/win_types.h"

template <typename T>
class CKeyList {
public:
    struct CNode {
        CNode* next = nullptr;
        WORD key = 0;
        T record{};
    };

    static constexpr WORD kAllowDuplicates = 0x0001;

    explicit CKeyList(WORD flags = 0) : m_wFlags(flags) {}
    virtual ~CKeyList() { RemoveAll(); }
    CKeyList(const CKeyList&) = delete;
    CKeyList& operator=(const CKeyList&) = delete;

    // Puts a node with a default record under key and leaves the cursor on
    // it. Without duplicates an existing node's record is reset instead.
    BOOL Insert(WORD key) {
        CNode* prev = nullptr;
        CNode* at = m_pHead;
        const bool dups = (m_wFlags & kAllowDuplicates) != 0;
        while (at && at->key < key) {
            prev = at;
            at = at->next;
        }
        if (!dups && at && at->key == key) {
            at->record = T{};
            m_pCurrent = at;
            return TRUE;
        }
        CNode* node = new (std::nothrow) CNode;
        if (!node) return FALSE;
        node->key = key;
        node->next = at;
        if (prev)
            prev->next = node;
        else
            m_pHead = node;
        if (!at) m_pTail = node;
        m_pCurrent = node;
        ++m_dwCount;
        return TRUE;
    }

    // The record under key, cursor on it; else nullptr with the cursor on the
    // first greater key (or nullptr at the end).
    T* Find(WORD key) {
        for (CNode* n = m_pHead; n; n = n->next) {
            if (n->key == key) {
                m_pCurrent = n;
                return &n->record;
            }
            if (n->key > key) {
                m_pCurrent = n;
                return nullptr;
            }
        }
        m_pCurrent = nullptr;
        return nullptr;
    }

    // Unlinks the first node with key and destroys its record.
    BOOL Remove(WORD key) {
        CNode* prev = nullptr;
        for (CNode* n = m_pHead; n; prev = n, n = n->next) {
            if (n->key != key) continue;
            if (prev) {
                prev->next = n->next;
                m_pCurrent = n->next;
            } else {
                m_pHead = n->next;
                m_pCurrent = m_pHead;
            }
            if (m_pTail == n) m_pTail = prev;
            --m_dwCount;
            delete n;
            return TRUE;
        }
        return FALSE;
    }

    void RemoveAll() {
        while (m_pHead) {
            CNode* next = m_pHead->next;
            delete m_pHead;
            m_pHead = next;
        }
        m_pTail = m_pCurrent = nullptr;
        m_dwCount = 0;
    }

    // Walking moves the cursor along.
    T* First() {
        m_pCurrent = m_pHead;
        return m_pCurrent ? &m_pCurrent->record : nullptr;
    }
    T* Next() {
        if (m_pCurrent) m_pCurrent = m_pCurrent->next;
        return m_pCurrent ? &m_pCurrent->record : nullptr;
    }
    T* Current() const { return m_pCurrent ? &m_pCurrent->record : nullptr; }
    WORD CurrentKey() const { return m_pCurrent ? m_pCurrent->key : 0; }

    DWORD GetCount() const { return m_dwCount; }
    bool IsEmpty() const { return m_dwCount == 0; }
    CNode* Head() const { return m_pHead; }
    CNode* Tail() const { return m_pTail; }
    CNode* Cursor() const { return m_pCurrent; }

    // Walking without the cursor, for readers that must not disturb it.
    class Iterator {
    public:
        explicit Iterator(CNode* n) : n_(n) {}
        CNode& operator*() const { return *n_; }
        CNode* operator->() const { return n_; }
        Iterator& operator++() {
            n_ = n_->next;
            return *this;
        }
        bool operator==(const Iterator& o) const { return n_ == o.n_; }

    private:
        CNode* n_;
    };
    Iterator begin() const { return Iterator(m_pHead); }
    Iterator end() const { return Iterator(nullptr); }

private:
    CNode* m_pHead = nullptr;
    CNode* m_pTail = nullptr;
    CNode* m_pCurrent = nullptr;
    DWORD m_dwCount = 0;
    WORD m_wFlags = 0;
};
