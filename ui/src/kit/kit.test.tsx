import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setLanguage } from "../i18n";
import { Button } from "./Button";
import { Chip } from "./Chip";
import { Icon } from "./Icon";
import { ICONS } from "./icons";
import { LogoMark } from "./LogoMark";
import { Notice } from "./Notice";
import { PasswordField } from "./PasswordField";
import { SafetyNumberView } from "./SafetyNumberView";
import { SegmentedControl } from "./SegmentedControl";
import { Switch } from "./Switch";
import { TextField } from "./TextField";
import { UnreadCounter } from "./UnreadCounter";

afterEach(() => setLanguage("en"));

const classesOf = (element: Element | null) => [...(element?.classList ?? [])];

describe("UnreadCounter", () => {
  it.each([
    [undefined, null],
    [0, null],
    [1, "1"],
    [99, "99"],
    [100, "99+"],
    [12345, "99+"],
  ])("%s shows %s", (value, shown) => {
    const { container } = render(<UnreadCounter value={value} />);
    expect(container.querySelector(".tw-counter")?.textContent ?? null).toBe(shown);
  });

  it("is named by the full count in the current language, and muted on request", () => {
    setLanguage("ar");
    render(<UnreadCounter value={120} muted />);
    const counter = screen.getByRole("img", { name: "120 غير مقروءة" });
    expect(classesOf(counter)).toEqual(["tw-counter", "tw-counter-muted"]);
  });
});

describe("Button", () => {
  it.each([
    [{}, ["tw-btn", "tw-btn-secondary"]],
    [{ variant: "primary" as const, size: "lg" as const, block: true }, ["tw-btn", "tw-btn-primary", "tw-btn-lg", "tw-btn-block"]],
    [{ variant: "danger" as const, size: "sm" as const }, ["tw-btn", "tw-btn-danger", "tw-btn-sm"]],
  ])("classes for %o", (props, classes) => {
    render(<Button {...props}>Go</Button>);
    const button = screen.getByRole("button", { name: "Go" });
    expect(classesOf(button)).toEqual(classes);
    expect(button.getAttribute("type")).toBe("button");
  });

  it.each([
    ["sm", 16],
    ["md", 18],
    ["lg", 18],
  ] as const)("an icon button of size %s is named by its label and draws a %i px icon", (size, pixels) => {
    render(<Button icon="close" label="Close" size={size} />);
    const button = screen.getByRole("button", { name: "Close" });
    expect(button.classList.contains("tw-btn-icon")).toBe(true);
    expect(button.querySelector("svg")?.getAttribute("width")).toBe(String(pixels));
  });

  it("puts the icon before the text and is no icon button with children", () => {
    render(<Button icon="plus">Add</Button>);
    const button = screen.getByRole("button", { name: "Add" });
    expect(button.classList.contains("tw-btn-icon")).toBe(false);
    expect(button.firstElementChild?.tagName.toLowerCase()).toBe("svg");
  });
});

describe("Chip", () => {
  it.each([
    [0, "Unread"],
    [undefined, "Unread"],
    [4, "Unread · 4"],
  ])("count %s shows %j", (count, text) => {
    render(<Chip count={count}>Unread</Chip>);
    expect(screen.getByRole("button").textContent).toBe(text);
  });

  it("reports its selection as pressed", () => {
    render(<Chip selected>All</Chip>);
    expect(screen.getByRole("button", { pressed: true })).toBeTruthy();
  });
});

describe("Icon", () => {
  it("draws every icon of the set on the 24 grid", () => {
    for (const name of Object.keys(ICONS) as Array<keyof typeof ICONS>) {
      const { container, unmount } = render(<Icon name={name} />);
      const svg = container.querySelector("svg");
      expect(svg?.getAttribute("viewBox")).toBe("0 0 24 24");
      expect(svg?.children.length).toBe(ICONS[name].length);
      unmount();
    }
    expect(Object.keys(ICONS)).toHaveLength(55);
  });

  it.each([
    ["back", true],
    ["chevron", true],
    ["send", true],
    ["logout", true],
    ["check", false],
    ["search", false],
  ] as const)("%s mirrors in right-to-left: %s", (name, mirrored) => {
    const { container } = render(<Icon name={name} className="extra" />);
    const svg = container.querySelector("svg");
    expect(svg?.classList.contains("tw-icon-dir")).toBe(mirrored);
    expect(svg?.classList.contains("tw-icon")).toBe(true);
    expect(svg?.classList.contains("extra")).toBe(true);
  });

  it("draws the given shapes as given", () => {
    const markup = (name: keyof typeof ICONS) => render(<Icon name={name} />).container.innerHTML;
    expect(markup("lock")).toContain('<rect x="4" y="10" width="16" height="11" rx="2.5">');
    expect(markup("lock")).toContain('d="M8 10V7a4 4 0 0 1 8 0v3"');
    expect(markup("check")).toContain('d="m5 12 5 5L20 7"');
    expect(markup("checks")).toContain('d="m2 12.5 4 4L13 9M10 15.5l1 1L21 7"');
    expect(markup("send")).toContain('d="M5 12h14M13 6l6 6-6 6"');
  });

  it("is an image only when labelled", () => {
    render(<Icon name="lock" label="Encrypted" />);
    expect(screen.getByRole("img", { name: "Encrypted" })).toBeTruthy();
    const { container } = render(<Icon name="lock" strokeWidth={2} size={14} />);
    const svg = container.querySelector("svg");
    expect(svg?.getAttribute("aria-hidden")).toBe("true");
    expect(svg?.getAttribute("stroke-width")).toBe("2");
    expect(svg?.getAttribute("width")).toBe("14");
  });
});

describe("LogoMark", () => {
  it.each([
    [48, "39.27272727272727"],
    [704, "576"],
  ])("size %i keeps the mark's proportions", (size, height) => {
    const { container } = render(<LogoMark size={size} />);
    const svg = container.querySelector("svg.tw-owl");
    expect(svg?.getAttribute("viewBox")).toBe("160 160 704 576");
    expect(svg?.getAttribute("height")).toBe(height);
  });

  it("is named Velmor unless decorative", () => {
    render(<LogoMark />);
    expect(screen.getByRole("img", { name: "Velmor" })).toBeTruthy();
    const { container } = render(<LogoMark decorative />);
    expect(container.querySelector("svg")?.getAttribute("aria-hidden")).toBe("true");
  });

  it("gives each mark its own gradient", () => {
    const { container } = render(
      <>
        <LogoMark />
        <LogoMark />
      </>,
    );
    const ids = [...container.querySelectorAll("linearGradient")].map((gradient) => gradient.id);
    expect(new Set(ids).size).toBe(2);
  });
});

describe("Notice", () => {
  it.each([
    [{}, "tw-notice", "lock"],
    [{ tone: "warning" as const }, "tw-notice tw-notice-warning", "warning"],
    [{ tone: "warning" as const, icon: "info" as const }, "tw-notice tw-notice-warning", "info"],
  ] as const)("%o", (props, classes, icon) => {
    const { container } = render(<Notice {...props}>Text</Notice>);
    const notice = container.querySelector(".tw-notice");
    expect(notice?.className).toBe(classes);
    const expected = render(<Icon name={icon} size={14} strokeWidth={2} />).container.innerHTML;
    expect(notice?.querySelector("svg")?.outerHTML).toBe(expected);
  });
});

describe("SafetyNumberView", () => {
  it.each([
    ["12345 67890\n 11111", ["12345", "67890", "11111"]],
    [["1", "2"], ["1", "2"]],
  ])("splits %j into groups", (groups, expected) => {
    const { container } = render(<SafetyNumberView groups={groups} />);
    expect([...container.querySelectorAll(".tw-safety-group")].map((group) => group.textContent)).toEqual(expected);
  });

  it.each([
    [true, "tw-safety-state-ok", "Verified automatically"],
    [false, "tw-safety-state-no", "Not verified yet"],
  ])("verified %s", (verified, stateClass, text) => {
    render(<SafetyNumberView groups="1 2" verified={verified} />);
    const view = screen.getByRole("group", { name: "Safety number" });
    const state = view.querySelector(".tw-safety-state");
    expect(state?.classList.contains(stateClass)).toBe(true);
    expect(state?.textContent).toBe(text);
  });
});

describe("TextField", () => {
  it("ties label, input and hint together and marks an error", () => {
    const { rerender } = render(<TextField id="name" label="Name" hint="Shown to people" />);
    const input = screen.getByLabelText("Name");
    expect(input.getAttribute("aria-describedby")).toBe("name-hint");
    expect(document.getElementById("name-hint")?.className).toBe("tw-tf-hint");
    expect(input.getAttribute("aria-invalid")).toBeNull();

    rerender(<TextField id="name" label="Name" hint="Shown to people" error="Too long" mono />);
    expect(document.getElementById("name-hint")?.textContent).toBe("Too long");
    expect(document.getElementById("name-hint")?.className).toBe("tw-tf-hint tw-tf-hint-error");
    expect(screen.getByLabelText("Name").getAttribute("aria-invalid")).toBe("true");
    expect(document.querySelector(".tw-tf-box")?.className).toBe("tw-field tw-tf-box tw-tf-error tw-tf-mono");
  });

  it("draws a three-row text area when multiline", () => {
    render(<TextField label="Bio" multiline prefix="@" />);
    const area = screen.getByLabelText("Bio");
    expect(area.tagName.toLowerCase()).toBe("textarea");
    expect(area.getAttribute("rows")).toBe("3");
    expect(area.getAttribute("aria-describedby")).toBeNull();
    expect(document.querySelector(".tw-tf-box")?.className).toBe("tw-field tw-tf-box tw-tf-multi");
  });
});

describe("PasswordField", () => {
  it("shows and hides what is typed", () => {
    render(<PasswordField label="Password" />);
    const input = screen.getByLabelText("Password");
    expect(input.getAttribute("type")).toBe("password");
    fireEvent.click(screen.getByRole("button", { name: "Show password" }));
    expect(input.getAttribute("type")).toBe("text");
    fireEvent.click(screen.getByRole("button", { name: "Hide password" }));
    expect(input.getAttribute("type")).toBe("password");
  });
});

describe("Switch", () => {
  it("toggles itself when uncontrolled, by click and by keyboard activation", () => {
    render(<Switch label="Sound" />);
    const control = screen.getByRole("switch", { name: "Sound" });
    expect(control.getAttribute("aria-checked")).toBe("false");
    fireEvent.click(control);
    expect(control.getAttribute("aria-checked")).toBe("true");
    // A button element turns Space and Enter into a click; so does the switch.
    control.focus();
    fireEvent.keyDown(control, { key: " " });
    fireEvent.click(control);
    expect(control.getAttribute("aria-checked")).toBe("false");
    expect(control.tagName.toLowerCase()).toBe("button");
    expect(control.querySelector(".tw-switch-knob")).not.toBeNull();
  });

  it("asks the owner when controlled and does not change by itself", () => {
    const onChange = vi.fn();
    render(<Switch label="Sound" checked onChange={onChange} />);
    const control = screen.getByRole("switch");
    fireEvent.click(control);
    expect(onChange).toHaveBeenCalledWith(false);
    expect(control.getAttribute("aria-checked")).toBe("true");
  });

  it("does nothing when disabled", () => {
    const onChange = vi.fn();
    render(<Switch label="Sound" disabled onChange={onChange} />);
    fireEvent.click(screen.getByRole("switch"));
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe("SegmentedControl", () => {
  const options = [
    { value: "vault", label: "Dark" },
    { value: "daylight", label: "Light" },
    { value: "auto", label: "Auto" },
  ];
  const checkedLabel = () => screen.getByRole("radio", { checked: true }).textContent;

  it.each([
    ["ltr", "ArrowRight", "Light"],
    ["ltr", "ArrowLeft", "Auto"],
    ["ltr", "ArrowDown", "Light"],
    ["ltr", "ArrowUp", "Auto"],
    ["ltr", "End", "Auto"],
    ["rtl", "ArrowLeft", "Light"],
    ["rtl", "ArrowRight", "Auto"],
  ])("in %s, %s from the first option selects %s and focuses it", (dir, key, expected) => {
    document.documentElement.setAttribute("dir", dir);
    render(<SegmentedControl label="Theme" options={options} defaultValue="vault" />);
    fireEvent.keyDown(screen.getByRole("radio", { name: "Dark" }), { key });
    expect(checkedLabel()).toBe(expected);
    expect(document.activeElement?.textContent).toBe(expected);
  });

  it("keeps one tab stop, on the checked option", () => {
    render(<SegmentedControl label="Theme" options={["a", "b", "c"]} defaultValue="b" />);
    expect(screen.getAllByRole("radio").map((radio) => radio.tabIndex)).toEqual([-1, 0, -1]);
    expect(screen.getByRole("radiogroup", { name: "Theme" }).className).toBe("tw-seg");
  });

  it("reports the choice to the owner when controlled", () => {
    const onChange = vi.fn();
    render(<SegmentedControl options={options} value="auto" onChange={onChange} />);
    fireEvent.click(screen.getByRole("radio", { name: "Light" }));
    fireEvent.keyDown(screen.getByRole("radio", { name: "Auto" }), { key: "Home" });
    expect(onChange.mock.calls).toEqual([["daylight"], ["vault"]]);
    expect(checkedLabel()).toBe("Auto");
  });

  it("ignores other keys", () => {
    render(<SegmentedControl options={["a", "b"]} defaultValue="a" />);
    fireEvent.keyDown(screen.getByRole("radio", { name: "a" }), { key: "x" });
    expect(checkedLabel()).toBe("a");
  });
});
