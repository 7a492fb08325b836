#include "app/win32/accessible_names_win32.h"

#include <commctrl.h>
#include <oleacc.h>

#include <string>

#include "res/resource_ids.h"

namespace orvane {
namespace {

struct AccessibleText {
    const wchar_t* name;         // null: the system's
    const wchar_t* description;  // null: the system's
    bool statusLine;             // the status line: a status bar whose value and description
                                 // are the window's text
};

// The system's accessible object of a control with another name and description. Not
// thread-safe: the user-interface thread's, as MSAA calls it there. A COM object: it deletes
// itself in Release, never through a base pointer (so the COM interface needs no virtual
// destructor).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class NamedAccessible final : public IAccessible {
public:
    NamedAccessible(IAccessible* inner, HWND control, AccessibleText text)
        : m_inner(inner), m_control(control), m_text(text) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, __uuidof(IAccessible))) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return m_inner->QueryInterface(iid, out);  // IEnumVARIANT, IOleWindow: the system's
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_refs;
        if (left == 0) {
            m_inner->Release();
            delete this;
        }
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return m_inner->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        return m_inner->GetTypeInfo(index, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override {
        return m_inner->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* error,
                                     UINT* argError) override {
        return m_inner->Invoke(id, iid, lcid, flags, params, result, error, argError);
    }

    // IAccessible: the name and the description of the control itself are ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (IsSelf(child) && m_text.name != nullptr) return Give(m_text.name, name);
        return m_inner->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (IsSelf(child) && m_text.statusLine) return GiveWindowText(description);
        if (IsSelf(child) && m_text.description != nullptr) {
            return Give(m_text.description, description);
        }
        return m_inner->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return m_inner->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return m_inner->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return m_inner->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (IsSelf(child) && m_text.statusLine) return GiveWindowText(value);
        return m_inner->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (IsSelf(child) && m_text.statusLine && role != nullptr) {
            VariantInit(role);
            role->vt = VT_I4;
            role->lVal = ROLE_SYSTEM_STATUSBAR;
            return S_OK;
        }
        return m_inner->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return m_inner->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return m_inner->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return m_inner->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return m_inner->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return m_inner->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return m_inner->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return m_inner->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return m_inner->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h,
                                          VARIANT child) override {
        return m_inner->accLocation(x, y, w, h, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return m_inner->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return m_inner->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return m_inner->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return m_inner->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return m_inner->put_accValue(child, value);
    }

private:
    ~NamedAccessible() = default;
    static bool IsSelf(const VARIANT& child) {
        return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
    }
    static HRESULT Give(const wchar_t* text, BSTR* out) {
        if (out == nullptr) return E_POINTER;
        *out = SysAllocString(text);
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GiveWindowText(BSTR* out) const {
        wchar_t text[256] = L"";
        GetWindowTextW(m_control, text, 256);
        return Give(text, out);
    }

    ULONG m_refs = 1;
    IAccessible* m_inner;
    HWND m_control;
    AccessibleText m_text;
};
#pragma GCC diagnostic pop

// (IAccessible's id is taken from the header's declaration, __uuidof: the import library's
// IID_IAccessible symbol is not IAccessible's id.)

// A control named for screen readers: its window procedure before ours, and its text. Kept
// for the process's life (the dialog runs once); found again through a window property.
// (SetWindowSubclass would need common controls version 6, which the classic look's manifest
// does not ask for: the procedure is replaced the classic way.)
struct NamedControl {
    WNDPROC previous = nullptr;
    const AccessibleText* text = nullptr;
};
constexpr const wchar_t* kNamedProperty = L"OrvaneAccessibleName";
NamedControl g_named[16];
int g_namedCount = 0;

// Answers WM_GETOBJECT for the client area with the wrapped object; everything else goes to the
// control's own procedure.
LRESULT CALLBACK AnswerGetObject(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* named = static_cast<const NamedControl*>(GetPropW(control, kNamedProperty));
    if (named == nullptr) return DefWindowProcW(control, message, wParam, lParam);
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
        IAccessible* system = nullptr;
        if (SUCCEEDED(CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&system)))) {
            auto* wrapped = new NamedAccessible(system, control, *named->text);
            const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, wrapped);
            wrapped->Release();
            return result;
        }
    }
    const WNDPROC previous = named->previous;
    if (message == WM_NCDESTROY) {  // the control goes: its own procedure back, the mark off
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(control, kNamedProperty);
    }
    return CallWindowProcW(previous, control, message, wParam, lParam);
}

void Name(HWND control, const AccessibleText& text) {
    if (control == nullptr || g_namedCount >= 16 || GetPropW(control, kNamedProperty) != nullptr) {
        return;
    }
    NamedControl& named = g_named[g_namedCount];
    named.text = &text;
    if (!SetPropW(control, kNamedProperty, &named)) return;
    named.previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnswerGetObject)));
    if (named.previous == nullptr) {
        RemovePropW(control, kNamedProperty);
        return;
    }
    ++g_namedCount;
}

// A group box's title without the template's padding, and the record that names it by it;
// kept for the process's life (the dialog runs once).
struct GroupName {
    std::wstring title;
    AccessibleText text{};
};
GroupName g_groups[4];

BOOL CALLBACK NameGroupBox(HWND child, LPARAM counter) {
    wchar_t className[16] = L"";
    GetClassNameW(child, className, 16);
    if (lstrcmpiW(className, L"Button") != 0 ||
        (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX) {
        return TRUE;
    }
    int& index = *reinterpret_cast<int*>(counter);
    if (index >= 4) return FALSE;
    wchar_t title[64] = L"";
    GetWindowTextW(child, title, 64);
    GroupName& group = g_groups[index];
    group.title = title;
    group.title.erase(0, group.title.find_first_not_of(L' '));
    group.title.erase(group.title.find_last_not_of(L' ') + 1);
    group.text = {group.title.c_str(), nullptr, false};
    Name(child, group.text);
    ++index;
    return TRUE;
}

// UI Automation's LiveSetting property (uiautomationcoreapi.h; not in MinGW's headers).
constexpr GUID kLiveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950,
                                       {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr long kLivePolite = 1;  // LiveSetting's Polite

// Marks the control a polite live region, as Microsoft's accessibility guidance has it for a
// Win32 control: IAccPropServices::SetHwndProp with LiveSetting. Where the system has no such
// service, the value-change event alone is sent.
void MakeLiveRegion(HWND control) {
    if (control == nullptr) return;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccPropServices* services = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
        VARIANT polite;
        VariantInit(&polite);
        polite.vt = VT_I4;
        polite.lVal = kLivePolite;
        services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                              kLiveSettingProperty, polite);
        services->Release();
    }
    // The apartment stays for the window's life (the annotation lives in it); a thread that
    // had one already keeps it.
    (void)com;
}

}  // namespace

void AnnounceStatusChange(HWND statusLine) {
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, statusLine, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, statusLine, OBJID_CLIENT, CHILDID_SELF);
}

void NameControlsForScreenReaders(HWND dialog) {
    static const AccessibleText kPort{L"comport", L"Port", false};
    static const AccessibleText kRate{L"baud-rate", L"Data rate", false};
    static const AccessibleText kFrequency{L"Frequency", L"Seven digits in units of 100 Hz",
                                           false};
    static const AccessibleText kStatus{L"Status", nullptr, true};
    static const AccessibleText kProgress{L"Progress", nullptr, false};
    static const AccessibleText kClosePort{nullptr, L"Close the port", false};
    static const AccessibleText kCloseWindow{nullptr, L"Close the window", false};
    Name(GetDlgItem(dialog, IDC_COMBO_PORT), kPort);
    Name(GetDlgItem(dialog, IDC_COMBO_BAUD), kRate);
    Name(GetDlgItem(dialog, IDC_EDIT_FREQ), kFrequency);
    Name(GetDlgItem(dialog, IDC_STATIC_STATUS), kStatus);
    MakeLiveRegion(GetDlgItem(dialog, IDC_STATIC_STATUS));
    Name(GetDlgItem(dialog, IDC_PROGRESS), kProgress);
    Name(GetDlgItem(dialog, IDC_BTN_CLOSE_PORT), kClosePort);
    Name(GetDlgItem(dialog, IDCANCEL), kCloseWindow);
    int groups = 0;
    EnumChildWindows(dialog, NameGroupBox, reinterpret_cast<LPARAM>(&groups));
}

}  // namespace orvane
