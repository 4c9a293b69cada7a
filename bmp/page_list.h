// The instance's list of pages opened for reading and not closed yet: a
// circular list whose head is in the instance and whose links open every
// page record.
#pragma once

struct DriverInstance;
struct PageRecord;

// Both the head of an instance's page list and the first member of every page
// record: an empty list links the head to itself.
struct PageLink {
    PageLink* next;
    PageLink* previous;
};

inline void MakeEmptyPageList(PageLink* head) {
    head->next = head;
    head->previous = head;
}

// Puts a page into the instance's list, right behind the head.
void InsertPage(DriverInstance* instance, PageRecord* page);
// Takes a page out of whatever list it is in; it then links to itself.
void UnlinkPage(PageRecord* page);
// Unlinks the page, frees its tag list and the record.
void ReleasePage(PageRecord* page);
// Releases every page still in the instance's list.
void ReleaseAllPages(DriverInstance* instance);
