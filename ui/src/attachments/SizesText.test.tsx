import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { SizesText } from "./SizesText";

afterEach(cleanup);

describe("SizesText", () => {
  it("puts each size in a left-to-right isolate and fills the other values as text", () => {
    const { container } = render(<SizesText text="حذف {n} وتحرير {size} من {quota}" values={{ n: "ملفين" }} sizes={{ size: 1_000_000, quota: 10_000_000_000 }} />);
    const isolated = [...container.querySelectorAll("bdi")].map((node) => [node.getAttribute("dir"), node.textContent]);
    expect(isolated).toEqual([
      ["ltr", "977 KB"],
      ["ltr", "9.3 GB"],
    ]);
    expect(container.textContent).toBe("حذف ملفين وتحرير 977 KB من 9.3 GB");
  });

  it("leaves a placeholder it has no value for as it stands", () => {
    const { container } = render(<SizesText text="{used} of {quota}" sizes={{ used: 0 }} />);
    expect(container.textContent).toBe("0 B of {quota}");
  });
});
