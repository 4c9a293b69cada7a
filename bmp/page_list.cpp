// The instance's lists of open pages, and the release of a page.

#include "bmp/page_list.h"

#include <cstddef>

#include "bmp/page.h"
#include "hostlib/kelt.h"
#include "io/memory.h"

// PageOfLink casts a link's address straight to its record, which works only while link sits at
// offset 0.
static_assert(offsetof(PageRecord, link) == 0, "a page's links are where the list head's are");

void InsertPage(PageLink* head, PageRecord* page) {
    page->link.next = head->next;
    page->link.previous = head;
    head->next->previous = &page->link;
    head->next = &page->link;
}

void UnlinkPage(PageRecord* page) {
    page->link.previous->next = page->link.next;
    page->link.next->previous = page->link.previous;
    // Linking the page to itself lets ReleasePage unlink a page that never joined a list.
    MakeEmptyPageList(&page->link);
}

void ReleasePage(PageRecord* page) {
    UnlinkPage(page);
    if (page->tags) {
        KeltListFree(page->tags);
        page->tags = nullptr;
    }
    FreeRecord(page);
}

// Each release unlinks the first page, so the loop ends once the head links to itself.
void ReleaseAllPages(PageLink* head) {
    while (head->next != head) ReleasePage(PageOfLink(head->next));
}
