#include "foundation/frame/main_frame.h"

#include <wx/accel.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "foundation/gui/message_box_timed.h"
#include "foundation/gui/resource_bitmap.h"
#include "platform/clock.h"
#include "res/string_table.h"
#include "foundation/frame/dib.h"
#include "foundation/frame/document_commands.h"
#include "foundation/frame/main_frame_registry.h"
#include "foundation/frame/mdi_child.h"
#include "foundation/frame/mdi_client.h"
#include "foundation/frame/recent_file_list.h"
#include "foundation/frame/splash_wnd.h"
#include "foundation/frame/window_bars.h"
#include "foundation/frame/window_tab_bar.h"

namespace frame_registry {

std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}
CMainFrame*& Frame() {
    static CMainFrame* frame = nullptr;
    return frame;
}

}  // namespace frame_registry

namespace {

wxString Text(unsigned id) {
    const std::string_view s = res::LoadString(id);
    return wxString::FromUTF8(s.data(), s.size());
}

// What the status bar keeps inside a field besides its text.
constexpr int kFieldInset = 6;

// The label panes have no border and give way first when space is short.
bool IsLabelPane(int id) { return id >= ID_INDICATOR_LABEL_ROOM && id <= ID_INDICATOR_LABEL_OPERATION; }

bool IsFallbackPane(int id) {
    return id == ID_INDICATOR_ROOM || id == ID_INDICATOR_GROUP || id == ID_INDICATOR_PROGRAM ||
           id == ID_INDICATOR_OPERATION || id == ID_INDICATOR_COUNTS;
}

// The picture of a toolbar button: a file of res/bitmaps.
wxBitmap ButtonBitmap(const char* picture) {
    wxBitmap bitmap = LoadResourceBitmap(std::string_view(picture));
    if (bitmap.IsOk()) return bitmap;
    // A missing picture still gives a button.
    wxBitmap empty(16, 15);
    return empty;
}

// A status bar that draws only the fields a paint has to renew: the time
// pane's text changes every second, the other panes stay as they are.
class CPaneStatusBar : public wxStatusBar {
public:
    CPaneStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
        : wxStatusBar(parent, id, style, name) {}

protected:
    // The bar paints a changed pane at once, waiting for the display server
    // to have drawn it; for the clock panes that is a wait every second. They
    // are painted with the rest of the window instead. The prompt pane keeps
    // the immediate paint: a prompt set before a long operation shows at once.
    void DoUpdateStatusText(int number) override {
        if (number == 0) {
            wxStatusBar::DoUpdateStatusText(number);
            return;
        }
        wxRect rect;
        if (GetFieldRect(number, rect)) Refresh(true, &rect);
    }

    void DrawField(wxDC& dc, int i, int textHeight) override {
        wxRect rect;
        // The field's border lies just outside its rectangle.
        if (GetFieldRect(i, rect) && GetUpdateRegion().Contains(rect.Inflate(2)) == wxOutRegion) return;
        wxStatusBar::DrawField(dc, i, textHeight);
    }
};

}  // namespace

wxStatusBar* CMainFrame::OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name) {
    auto* bar = new CPaneStatusBar(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}

const std::vector<CMainFrame::Accelerator>& CMainFrame::Accelerators() {
    static const std::vector<Accelerator> table = {
        {wxACCEL_CTRL, 'N', ID_FILE_NEW},
        {wxACCEL_CTRL, 'O', ID_FILE_OPEN},
        {wxACCEL_CTRL, 'S', ID_FILE_SAVE},
        {wxACCEL_CTRL, 'P', ID_FILE_PRINT},
        {wxACCEL_CTRL, 'C', ID_EDIT_COPY},
        {wxACCEL_CTRL, WXK_INSERT, ID_EDIT_COPY},
        {wxACCEL_CTRL, 'V', ID_EDIT_PASTE},
        {wxACCEL_SHIFT, WXK_INSERT, ID_EDIT_PASTE},
        {wxACCEL_CTRL, 'X', ID_EDIT_CUT},
        {wxACCEL_SHIFT, WXK_DELETE, ID_EDIT_CUT},
        {wxACCEL_CTRL, 'Z', ID_EDIT_UNDO},
        {wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO},
        {wxACCEL_NORMAL, WXK_F1, ID_HELP},
        {wxACCEL_SHIFT, WXK_F1, ID_CONTEXT_HELP},
        {wxACCEL_NORMAL, WXK_F2, ID_EDIT_RENAME},
        {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},
        {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
        {wxACCEL_CTRL, WXK_TAB, ID_WINDOW_NEXT},
        {wxACCEL_CTRL | wxACCEL_ALT, WXK_RETURN, ID_SETTINGS_ADMIN},
    };
    return table;
}

// --- creation -------------------------------------------------------------

CMainFrame::CMainFrame() : m_timerDate(this, WxId(ID_INDICATOR_DATE)), m_timerTime(this, WxId(ID_INDICATOR_TIME)) {}

CMainFrame::~CMainFrame() {
    {
        std::lock_guard lock(frame_registry::Mutex());
        if (frame_registry::Frame() == this) {
            frame_registry::Frame() = nullptr;
        }
    }
    if (m_pUiCalls) m_pUiCalls->CancelAll();
    m_timerDate.Stop();
    m_timerTime.Stop();
    if (CSplashWnd::GetSplash() && CSplashWnd::GetSplash()->GetParent() == this) CSplashWnd::HideSplashScreen();
    // A child's menu bar belongs to the child and the main menu to the frame:
    // none is left for the window to delete. The area and its children go
    // while the frame is still whole.
    DetachMenuBar();
    if (m_pRecentFiles) m_pRecentFiles->ShowInMenuBar(nullptr);
    if (m_pClient) {
        wxWindow* client = m_pClient;
        m_pClient = nullptr;
        delete client;
    }
    delete m_pMainMenu;
    m_pMainMenu = nullptr;
    g_palApp.clear();
    g_bPaletteValid = false;
}

bool CMainFrame::Create(const wxString& title, const wxPoint& pos, const wxSize& size) {
    // 1. The window itself.
    if (!wxFrame::Create(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE)) return false;

    m_pUiCalls = std::make_unique<CUiThreadCalls>([this](std::function<void()> work) { CallAfter(std::move(work)); });
    {
        std::lock_guard lock(frame_registry::Mutex());
        frame_registry::Frame() = this;
    }

    m_pMainMenu = Bars().buildMenuBar();
    SetMenuBar(m_pMainMenu);
    ApplyAccelerators();

    // 2. The start picture over the frame.
    CSplashWnd::ShowSplashScreen(this);

    // 3. The toolbar with the buttons of no window.
    wxToolBar* toolBar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
    if (!toolBar) return false;
    // Update-UI events go only to the bars that show their commands (and to
    // menus as they open), not to every window at every idle pass.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    toolBar->SetExtraStyle(toolBar->GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    toolBar->SetToolBitmapSize(wxSize(16, 15));
    LoadToolBar(Bars().buttons);

    // 4. The status bar with the set of no window; pane 0 shows the prompts.
    if (!CreateStatusBar(1, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE)) return false;
    SetStatusBarPane(0);
    TakeStatusBarLook();
    SetIndicatorSet(Bars().indicators.data(), static_cast<int>(Bars().indicators.size()));

    // 5. The one-second timers keep the date and time panes and the idle
    // passes coming.
    m_timerDate.Start(1000);
    m_timerTime.Start(1000);

    // 7. The MDI area with its tab bar and background.
    m_pClient = new CMDIClientWnd(this);
    if (!m_pClient->Attach(this, TCS_MULTILINE | TCS_VERTICAL | TCS_HOTTRACK | TCS_RIGHT)) return false;
    m_pClient->SetBackgroundBitmap(IDB_BACKGROUND);

    Bind(EVT_APP_MESSAGE, &CMainFrame::OnAppMessage, this);
    // Idle events go to the frame alone, which serves the bars and panes; no
    // other window of the program handles them.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    Bind(wxEVT_TIMER, &CMainFrame::OnTimer, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CMainFrame::OnSysColourChanged, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, WxId(ID_SETTINGS_CONFIGURATION),
         WxId(ID_WINDOW_HIDE_GRAPH2));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, WxId(ID_FILE_NEW), WxId(ID_PREV_PANE));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, WxId(ID_VIEW_TOOLBAR), WxId(ID_VIEW_STATUS_BAR));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdatePaneFallback, this, WxId(ID_INDICATOR_ROOM), WxId(ID_INDICATOR_DATA));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateTime, this, WxId(ID_INDICATOR_TIME));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateDate, this, WxId(ID_INDICATOR_DATE));
    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, WxId(ID_WINDOW_NEXT));
    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, WxId(ID_APP_EXIT));
    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, WxId(ID_VIEW_TOOLBAR), WxId(ID_VIEW_STATUS_BAR));

    RecalcLayout();
    return true;
}

CMainFrame* CMainFrame::Get() {
    std::lock_guard lock(frame_registry::Mutex());
    return frame_registry::Frame();
}

// --- command routing --------------------------------------------------------

bool CMainFrame::TryBefore(wxEvent& event) {
    // Commands and their update events go to the active child first (and
    // through it to its view and document), then to the command handler.
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MENU || type == wxEVT_UPDATE_UI) {
        CMDIChildFrame* child = GetActiveChild();
        auto* from = static_cast<wxWindow*>(event.GetPropagatedFrom());
        if (child && !(from && from->IsDescendant(child))) {
            if (child->ProcessWindowEventLocally(event)) return true;
        }
        if (ProcessInCommandHandler(event)) return true;
    }
    return wxFrame::TryBefore(event);
}

bool CMainFrame::ProcessInCommandHandler(wxEvent& event) {
    if (!m_pCommandHandler) return false;
    const int stockId = document_commands::StockIdOf(FromWxId(event.GetId()));
    if (stockId == 0) return m_pCommandHandler->ProcessEventLocally(event);
    if (event.GetEventType() == wxEVT_MENU) {
        wxCommandEvent stock(*static_cast<wxCommandEvent*>(&event));
        stock.SetId(stockId);
        return m_pCommandHandler->ProcessEventLocally(stock);
    }
    auto& update = static_cast<wxUpdateUIEvent&>(event);
    wxUpdateUIEvent stock(stockId);
    stock.SetEventObject(event.GetEventObject());
    if (!m_pCommandHandler->ProcessEventLocally(stock)) return false;
    if (stock.GetSetEnabled()) update.Enable(stock.GetEnabled());
    if (stock.GetSetChecked()) update.Check(stock.GetChecked());
    // The document manager's texts are English: the menu keeps its own.
    return true;
}

void CMainFrame::SetRecentFileList(CRecentFileList* list) {
    if (m_pRecentFiles) m_pRecentFiles->ShowInMenuBar(nullptr);
    m_pRecentFiles = list;
    if (m_pRecentFiles) m_pRecentFiles->ShowInMenuBar(GetMenuBar());
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
    // Commands nobody answered so far: those of the frame itself are enabled,
    // every other one waits for the window or service that carries it out.
    const int command = FromWxId(event.GetId());
    if (command >= ID_FILE_MRU_FILE1 && command <= ID_FILE_MRU_FILE16) {
        event.Enable(m_pRecentFiles && static_cast<size_t>(command - ID_FILE_MRU_FILE1) < m_pRecentFiles->GetCount());
        return;
    }
    switch (command) {
        case ID_APP_EXIT: event.Enable(true); break;
        case ID_WINDOW_NEXT: event.Enable(m_pClient && !m_pClient->GetChildren().empty()); break;
        case ID_VIEW_TOOLBAR:
            event.Enable(true);
            event.Check(GetToolBar() && GetToolBar()->IsShown());
            break;
        case ID_VIEW_STATUS_BAR:
            event.Enable(true);
            event.Check(GetStatusBar() && GetStatusBar()->IsShown());
            break;
        default: event.Enable(false); break;
    }
}

void CMainFrame::OnCommand(wxCommandEvent& event) {
    switch (FromWxId(event.GetId())) {
        case ID_WINDOW_NEXT: ActivateNext(); break;
        case ID_APP_EXIT: Close(); break;
        case ID_VIEW_TOOLBAR:
            if (GetToolBar()) GetToolBar()->Show(!GetToolBar()->IsShown());
            SendSizeEvent();
            break;
        case ID_VIEW_STATUS_BAR:
            if (GetStatusBar()) GetStatusBar()->Show(!GetStatusBar()->IsShown());
            SendSizeEvent();
            break;
        default: event.Skip(); break;
    }
}

// --- messages ---------------------------------------------------------------

LRESULT CMainFrame::SendAppMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    CAppMessageEvent event(message, wParam, lParam);
    DispatchAppMessage(event);
    return event.GetResult();
}

void CMainFrame::DispatchAppMessage(CAppMessageEvent& event) {
    switch (event.GetMessage()) {
        case WM_FRAME_TOOLBAR: event.SetResult(OnSetToolBar(event.GetWParam(), event.GetLParam())); break;
        case WM_FRAME_WARNING: event.SetResult(OnShowWarning(event.GetWParam(), event.GetLParam())); break;
        default: break;
    }
}

void CMainFrame::OnAppMessage(CAppMessageEvent& event) {
    // A posted message: the frame's own handling, then every window below.
    // WM_NET_RECEIVED and WM_NET_COMPOSE carry a pointer to the sender's
    // stack and are only handled through the synchronous hand-off.
    if (event.GetMessage() == WM_NET_RECEIVED || event.GetMessage() == WM_NET_COMPOSE) return;
    DispatchAppMessage(event);
    RelayToDescendants(event);
}

void CMainFrame::RelayToDescendants(const CAppMessageEvent& event) {
    std::vector<wxWeakRef<wxWindow>> windows;
    std::vector<wxWindow*> stack(GetChildren().begin(), GetChildren().end());
    while (!stack.empty()) {
        wxWindow* w = stack.back();
        stack.pop_back();
        if (w->IsTopLevel()) continue;  // owned dialogs are not below the frame
        windows.emplace_back(w);
        for (wxWindow* c : w->GetChildren()) stack.push_back(c);
    }
    for (auto& ref : windows) {
        wxWindow* w = ref.get();
        if (!w || w->IsBeingDeleted()) continue;  // a handler closed it meanwhile
        CAppMessageEvent copy(event.GetMessage(), event.GetWParam(), event.GetLParam());
        copy.SetRelayed(true);
        copy.SetEventObject(this);
        w->GetEventHandler()->SafelyProcessEvent(copy);
    }
}

bool CMainFrame::RunOnUiThread(std::function<void()> work) {
    return m_pUiCalls ? m_pUiCalls->Run(std::move(work)) : false;
}

void CMainFrame::CancelUiThreadCalls() {
    if (m_pUiCalls) m_pUiCalls->CancelAll();
}

// A text can never make the formatting read an argument that is not there.
std::string CMainFrame::FormatWarningText(std::string_view text, long long number) {
    std::string out;
    bool used = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < text.size() && std::strchr("-+ #0", text[j])) ++j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        while (j < text.size() && (text[j] == 'l' || text[j] == 'h')) ++j;
        if (used || j >= text.size() || !std::strchr("diuxX", text[j])) return std::string(text);
        std::string conversion(text.substr(i, j - i));
        while (!conversion.empty() && (conversion.back() == 'l' || conversion.back() == 'h')) conversion.pop_back();
        conversion += "ll";
        conversion += text[j];
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, conversion.c_str(), number);
        out += buffer;
        used = true;
        i = j;
    }
    return out;
}

LRESULT CMainFrame::OnShowWarning(WPARAM wParam, LPARAM lParam) {
    const std::string text = FormatWarningText(res::LoadString(static_cast<unsigned>(lParam + 1000)),
                                               static_cast<long long>(static_cast<int>(wParam)));
    const wxString caption = Text(58022);
    const wxString message = wxString::FromUTF8(text.data(), text.size());
    if (m_warningPresenter) {
        m_warningPresenter(message, caption);
    } else {
        const wxScopedCharBuffer c = caption.utf8_str();
        MessageBoxTimedText(this, text.c_str(), c.data(), MB_OK | MB_ICONINFORMATION, 0);
    }
    return 0;
}

// --- toolbar ------------------------------------------------------------------

void CMainFrame::LoadToolBar(const std::vector<CToolButton>& buttons) {
    wxToolBar* toolBar = GetToolBar();
    if (!toolBar) return;
    toolBar->ClearTools();
    for (const CToolButton& button : buttons) {
        const int command = button.command;
        if (command == 0) {
            toolBar->AddSeparator();
            continue;
        }
        // The prompt of a command is "long text\nshort text".
        const std::string_view promptText = res::LoadOptionalString(static_cast<unsigned>(command));
        const wxString prompt = wxString::FromUTF8(promptText.data(), promptText.size());
        const wxString shortHelp = prompt.AfterFirst('\n');
        const wxString longHelp = prompt.BeforeFirst('\n');
        toolBar->AddTool(WxId(command), wxString(), ButtonBitmap(button.picture), shortHelp, wxITEM_NORMAL);
        toolBar->SetToolLongHelp(WxId(command), longHelp);
    }
    toolBar->Realize();
    ++m_nToolBarLoads;
}

std::vector<int> CMainFrame::GetToolBarCommands() const {
    std::vector<int> ids;
    if (const wxToolBar* toolBar = GetToolBar()) {
        for (size_t i = 0; i < toolBar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = toolBar->GetToolByPos(static_cast<int>(i));
            ids.push_back(tool->IsSeparator() ? 0 : FromWxId(tool->GetId()));
        }
    }
    return ids;
}

LRESULT CMainFrame::OnSetToolBar(WPARAM nToolBarId, LPARAM) {
    UINT id = static_cast<UINT>(nToolBarId);
    if (id == 0) id = IDR_MAINFRAME;
    if (id == m_nToolBarId) return 0;
    // A kind nobody registered gets an empty toolbar and the frame's panes.
    const CWindowBars* bars = id == IDR_MAINFRAME ? &Bars() : FindWindowBars(id);
    LoadToolBar(bars ? bars->buttons : std::vector<CToolButton>());
    const std::vector<int>& set = bars && !bars->indicators.empty() ? bars->indicators : Bars().indicators;
    SetIndicatorSet(set.data(), static_cast<int>(set.size()));
    m_nToolBarId = id;
    RecalcLayout();
    return 0;
}

// --- status bar -----------------------------------------------------------

int CMainFrame::MeasurePaneText(const wxString& text) const {
    const wxStatusBar* bar = GetStatusBar();
    if (!bar || text.empty()) return 0;
    const bool digits = text.find_first_of("0123456789") != wxString::npos;
    if (digits && m_nEvenDigits < 0) {
        // Digits all as wide as each other (the usual figures of a user
        // interface font): a clock text then measures as wide as any other
        // with its digits elsewhere, and the clock panes are measured once.
        const int zero = bar->GetTextExtent("0").x;
        m_nEvenDigits = 1;
        for (char d = '1'; d <= '9'; ++d)
            if (bar->GetTextExtent(wxString(d)).x != zero) m_nEvenDigits = 0;
    }
    wxString key = text;
    if (digits && m_nEvenDigits > 0)
        for (auto it = key.begin(); it != key.end(); ++it)
            if (*it >= '1' && *it <= '9') *it = '0';
    if (auto it = m_textWidths.find(key); it != m_textWidths.end()) return it->second;
    if (m_textWidths.size() > 256) m_textWidths.clear();
    const int width = bar->GetTextExtent(key).x;
    m_textWidths.emplace(key, width);
    return width;
}

bool CMainFrame::SetIndicatorSet(const int* ids, int count) {
    if (!GetStatusBar() || count <= 0) return false;
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        Pane pane;
        pane.id = ids[i];
        pane.text = ids[i] ? Text(static_cast<unsigned>(ids[i])) : wxString();
        pane.noBorder = IsLabelPane(ids[i]);
        pane.hidden = false;
        pane.enabled = true;
        pane.style = pane.noBorder ? wxSB_FLAT : wxSB_SUNKEN;
        pane.width = ids[i] ? MeasurePaneText(pane.text) + (pane.noBorder ? 0 : 3) : 0;
        m_panes.push_back(pane);
    }
    RecalcStatusPanes();
    ApplyPanes();
    return true;
}

int CMainFrame::CommandToPaneIndex(int id) const {
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id) return static_cast<int>(i);
    return -1;
}

void CMainFrame::ApplyPanes() {
    wxStatusBar* bar = GetStatusBar();
    if (!bar || m_panes.empty()) return;
    const int n = static_cast<int>(m_panes.size());
    std::vector<int> widths(n), styles(n);
    for (int i = 0; i < n; ++i) {
        // The stretch pane takes what the others leave; the others get the
        // room that this status bar keeps around a field's text besides.
        // A pane of width 0 keeps the bare inset, as a field narrower than its
        // own border cannot be drawn.
        widths[i] = i == 0 ? (m_bStretchSqueezed ? kFieldInset : -1) : m_panes[i].width + kFieldInset;
        styles[i] = m_panes[i].style;
    }
    if (bar->GetFieldsCount() != n)
        bar->SetFieldsCount(n, widths.data());
    else
        bar->SetStatusWidths(n, widths.data());
    bar->SetStatusStyles(n, styles.data());
    for (int i = 1; i < n; ++i) ShowPaneText(i);
}

void CMainFrame::ShowPaneText(int index) {
    wxStatusBar* bar = GetStatusBar();
    if (!bar || index <= 0 || index >= bar->GetFieldsCount()) return;
    const Pane& pane = m_panes[index];
    // A disabled pane and a label that gave way show no text.
    const wxString shown = pane.enabled && !pane.hidden ? pane.text : wxString();
    if (bar->GetStatusText(index) != shown) bar->SetStatusText(shown, index);
}

void CMainFrame::SetPaneWidth(int id, int width) {
    const int index = CommandToPaneIndex(id);
    if (index <= 0 || m_panes[index].width == width) return;
    m_panes[index].width = width;
    ApplyPanes();
}

void CMainFrame::SetPanePopOut(int id, bool popOut) {
    const int index = CommandToPaneIndex(id);
    if (index <= 0 || m_panes[index].noBorder) return;
    const int style = popOut ? wxSB_RAISED : wxSB_SUNKEN;
    if (m_panes[index].style == style) return;
    m_panes[index].style = style;
    ApplyPanes();
}

void CMainFrame::SetPaneTextFitted(wxUpdateUIEvent& event, const wxString& text) {
    const int id = FromWxId(event.GetId());
    const int index = CommandToPaneIndex(id);
    if (index > 0) {
        const int width = MeasurePaneText(text) + 3;
        if (m_panes[index].width != width) SetPaneWidth(id, width);
    }
    event.SetText(text);
    event.Enable(!text.empty());
}

void CMainFrame::RecalcStatusPanes() {
    wxStatusBar* bar = GetStatusBar();
    if (!bar || m_panes.empty()) return;
    bool changed = false;
    const int n = static_cast<int>(m_panes.size());
    int edge = wxSystemSettings::GetMetric(wxSYS_EDGE_X, this);
    if (edge <= 0) edge = 2;
    int scroll = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    if (scroll <= 0) scroll = 16;

    // 1. Every bordered pane after the stretch pane as wide as its text + 3.
    for (int i = 1; i < n; ++i) {
        Pane& pane = m_panes[i];
        if (pane.noBorder) continue;
        const int width = MeasurePaneText(pane.text) + 3;
        if (pane.width != width) {
            pane.width = width;
            changed = true;
        }
    }
    // 2. What the stretch pane would keep with every label shown. The labels
    // count with their text widths also while they are hidden, so that the
    // decision does not swing back and forth at one frame width.
    const int clientWidth = bar->GetClientSize().x;
    m_nLaidOutBarWidth = clientWidth;
    int used = 4 * edge * n + scroll;
    for (int i = 1; i < n; ++i) used += m_panes[i].noBorder ? MeasurePaneText(m_panes[i].text) : m_panes[i].width;
    int remaining = clientWidth - used;

    // 3. Labels only while three times "XXXXXXXXXXXX" is left.
    const int minimum = 3 * MeasurePaneText("XXXXXXXXXXXX");
    if (remaining >= minimum) {
        for (int i = 1; i < n; ++i) {
            Pane& pane = m_panes[i];
            if (!pane.noBorder) continue;
            const int width = MeasurePaneText(pane.text);
            if (pane.width != width || pane.hidden) {
                pane.width = width;
                pane.hidden = false;
                changed = true;
            }
        }
    } else {
        remaining = clientWidth - scroll;
        for (int i = 1; i < n; ++i) {
            Pane& pane = m_panes[i];
            if (pane.noBorder) {
                if (pane.width != 0 || !pane.hidden) {
                    pane.width = 0;
                    pane.hidden = true;
                    changed = true;
                }
            } else {
                remaining -= pane.width + scroll;
            }
        }
    }
    // 4. The stretch pane keeps the rest.
    m_nStretchWidth = std::max(0, remaining);
    // With no room left the stretch pane is given a width of its own: the
    // status bar would otherwise work with a negative one.
    int fixed = 0;
    for (int i = 1; i < n; ++i) fixed += m_panes[i].width + kFieldInset;
    const bool squeezed = fixed + 4 * edge * n + scroll >= clientWidth;
    if (squeezed != m_bStretchSqueezed) {
        m_bStretchSqueezed = squeezed;
        changed = true;
    }
    if (changed) ApplyPanes();
}

void CMainFrame::UpdateStatusPanes() {
    wxStatusBar* bar = GetStatusBar();
    if (!bar) return;
    for (size_t i = 1; i < m_panes.size(); ++i) {
        const int id = m_panes[i].id;
        if (id == 0) continue;
        wxUpdateUIEvent event(WxId(id));
        event.SetEventObject(bar);
        ProcessWindowEvent(event);
        if (i >= m_panes.size() || m_panes[i].id != id) break;  // a handler changed the set
        Pane& pane = m_panes[i];
        if (event.GetSetText() && pane.text != event.GetText()) {
            // The layout depends on the texts' widths only: a clock that
            // ticks on within the same width changes nothing there.
            if (MeasurePaneText(pane.text) != MeasurePaneText(event.GetText())) m_bPaneTextChanged = true;
            pane.text = event.GetText();
        }
        if (event.GetSetEnabled()) pane.enabled = event.GetEnabled();
        ShowPaneText(static_cast<int>(i));
    }
}

void CMainFrame::OnUpdatePaneFallback(wxUpdateUIEvent& event) {
    if (IsFallbackPane(FromWxId(event.GetId()))) {
        event.SetText(" ");
        event.Enable(false);
    } else {
        event.Skip();
    }
}

void CMainFrame::OnUpdateDate(wxUpdateUIEvent& event) {
    const SYSTEMTIME t = platform::GetLocalTime();
    char text[32];
    std::snprintf(text, sizeof text, "%02u.%02u.%04u", t.wDay, t.wMonth, t.wYear);
    SetPaneTextFitted(event, wxString::FromUTF8(text));
    event.Enable(true);
}

void CMainFrame::OnUpdateTime(wxUpdateUIEvent& event) {
    const SYSTEMTIME t = platform::GetLocalTime();
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    SetPaneTextFitted(event, wxString::FromUTF8(text));
    event.Enable(true);
}

// --- idle, layout ---------------------------------------------------------

void CMainFrame::IdleUpdate() {
    UpdateStatusPanes();
    // The widths follow the texts and the bar's width, which reaches its new
    // value only after the frame's own size event.
    const wxStatusBar* bar = GetStatusBar();
    if (m_bPaneTextChanged || (bar && bar->GetClientSize().x != m_nLaidOutBarWidth)) {
        m_bPaneTextChanged = false;
        RecalcStatusPanes();
    }
    if (!GetActiveChild() && m_nToolBarId != IDR_MAINFRAME) OnSetToolBar(IDR_MAINFRAME, 0);
    if (m_pClient && m_pClient->GetTabBar()) m_pClient->GetTabBar()->SyncTabs(true);
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    event.Skip();
    IdleUpdate();
}

void CMainFrame::OnTimer(wxTimerEvent& event) {
    // The ticks only have to bring an idle pass; one a second is enough for
    // both clock panes, so the date pane's tick, which comes with the time
    // pane's, brings none of its own.
    if (event.GetId() == WxId(ID_INDICATOR_TIME))
        wxWakeUpIdle();
    else if (event.GetId() != WxId(ID_INDICATOR_DATE))
        event.Skip();
}

void CMainFrame::OnSize(wxSizeEvent& event) {
    RecalcLayout();
    RecalcStatusPanes();
    event.Skip(false);
}

void CMainFrame::RecalcLayout() {
    if (!m_pClient || m_bInLayout) return;
    m_bInLayout = true;
    const wxRect rect = m_pClient->CalcWindowRect(wxRect(wxPoint(0, 0), GetClientSize()));
    m_pClient->SetSize(rect);
    m_bInLayout = false;
}

void CMainFrame::TakeStatusBarLook() {
    wxStatusBar* bar = GetStatusBar();
    if (!bar) return;
    // Without a font and colours of its own the bar asks the theme for them
    // (by making a widget) at every measurement and paint, so every second.
    bar->SetFont(wxNullFont);
    bar->SetForegroundColour(wxNullColour);
    bar->SetBackgroundColour(wxNullColour);
    bar->SetFont(bar->GetFont());
    bar->SetForegroundColour(bar->GetForegroundColour());
    bar->SetBackgroundColour(bar->GetBackgroundColour());
    m_textWidths.clear();
    m_nEvenDigits = -1;
}

void CMainFrame::OnSysColourChanged(wxSysColourChangedEvent& event) {
    TakeStatusBarLook();  // the theme may bring another font and colours
    LoadDib(m_strBackgroundFile.c_str(), &g_dibBackground);
    Refresh();
    event.Skip();
}

// --- the MDI area -------------------------------------------------------------

CMDIChildFrame* CMainFrame::GetActiveChild() const { return m_pClient ? m_pClient->GetActiveChild() : nullptr; }

void CMainFrame::ActivateNext() {
    if (m_pClient) m_pClient->ActivateNext();
}

void CMainFrame::UpdateMenuBar() {
    CMDIChildFrame* child = GetActiveChild();
    wxMenuBar* wanted = child && child->GetMenuBar() ? child->GetMenuBar() : m_pMainMenu;
    if (wanted && GetMenuBar() != wanted) {
        DetachMenuBar();
        SetMenuBar(wanted);
        ApplyAccelerators();
        if (m_pRecentFiles) m_pRecentFiles->ShowInMenuBar(wanted);
    }
}

namespace {

// The keys that the items of a menu carry in their labels.
void CollectMenuKeys(wxMenu* menu, std::vector<std::pair<int, int>>* keys) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSubMenu()) CollectMenuKeys(item->GetSubMenu(), keys);
        if (std::unique_ptr<wxAcceleratorEntry> accel{item->GetAccel()})
            keys->emplace_back(accel->GetFlags(), accel->GetKeyCode());
    }
}

}  // namespace

void CMainFrame::ApplyAccelerators() {
    // A key that a menu item of the shown menu bar carries in its label is
    // the menu's already: a second entry here would run its command twice.
    std::vector<std::pair<int, int>> menuKeys;
    if (wxMenuBar* bar = GetMenuBar())
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) CollectMenuKeys(bar->GetMenu(i), &menuKeys);
    std::vector<wxAcceleratorEntry> entries;
    for (const Accelerator& a : Accelerators())
        if (std::find(menuKeys.begin(), menuKeys.end(), std::make_pair(a.flags, a.keyCode)) == menuKeys.end())
            entries.emplace_back(a.flags, a.keyCode, WxId(a.command));
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void CMainFrame::ReleaseMenuBar(wxMenuBar* menuBar) {
    if (m_pRecentFiles) m_pRecentFiles->ForgetMenuBar(menuBar);
    if (menuBar && GetMenuBar() == menuBar) DetachMenuBar();
}
