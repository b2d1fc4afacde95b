/** Joins the truthy class names with single spaces. */
export function cx(...names: unknown[]): string {
  return names.filter((name): name is string => typeof name === "string" && name !== "").join(" ");
}
