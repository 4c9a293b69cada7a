// The instance's list of open read pages, and the release of a page.

#include "bmp/page_list.h"

#include <cstddef>

#include "bmp/driver_instance.h"
#include "bmp/page.h"
#include "hostlib/kelt.h"
#include "io/memory.h"

// Keeps pages on a circular doubly linked list, so linking and unlinking need no null or end
// tests. Pages are unlinked before they are freed, and PageOfLink's cast from link to page relies
// on offset 0.
static_assert(offsetof(PageRecord, link) == 0, "a page's links are where the list head's are");

void InsertPage(DriverInstance* instance, PageRecord* page) {
    PageLink* head = &instance->pages;
    page->link.next = head->next;
    page->link.previous = head;
    head->next->previous = &page->link;
    head->next = &page->link;
}

void UnlinkPage(PageRecord* page) {
    page->link.previous->next = page->link.next;
    page->link.next->previous = page->link.previous;
    MakeEmptyPageList(&page->link);
}

void ReleasePage(PageRecord* page) {
    // A write page is never inserted; the self-links it got at opening make this harmless.
    UnlinkPage(page);
    if (page->tags) {
        KeltListFree(page->tags);
        page->tags = nullptr;
    }
    FreeRecord(page);
}

void ReleaseAllPages(DriverInstance* instance) {
    while (instance->pages.next != &instance->pages) ReleasePage(PageOfLink(instance->pages.next));
}
