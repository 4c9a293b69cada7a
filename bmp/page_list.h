// The instance's lists of open pages: circular lists whose heads are in the
// instance and whose links open every page record. Read pages are in one,
// written pages that are not released yet in the other.
#pragma once

struct DriverInstance;
struct PageRecord;

// Both the head of a page list and the first member of every page record: an
// empty list links the head to itself.
struct PageLink {
    PageLink* next;
    PageLink* previous;
};

inline void MakeEmptyPageList(PageLink* head) {
    head->next = head;
    head->previous = head;
}

// Puts a page into the list of head, right behind the head.
void InsertPage(PageLink* head, PageRecord* page);
// Takes a page out of whatever list it is in; it then links to itself.
void UnlinkPage(PageRecord* page);
// Unlinks the page, frees its tag list and the record.
void ReleasePage(PageRecord* page);
// Releases every page still in the list of head.
void ReleaseAllPages(PageLink* head);
