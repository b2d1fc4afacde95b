// The realtime socket's frames as JSON Schemas (docs/api/realtime.md shows the same ones), and the small
// validator that checks every frame against them: the subset of JSON Schema these schemas use.

export interface FrameSchema {
  type: "object" | "string";
  const?: string;
  pattern?: string;
  maxLength?: number;
  required?: string[];
  properties?: Record<string, FrameSchema>;
  additionalProperties?: false;
}

/** A client frame may be at most this long (UTF-8 bytes); longer ones are ignored. */
export const MAX_CLIENT_FRAME_BYTES = 4096;

const chatId: FrameSchema = {
  type: "string",
  pattern: "^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$",
};
const payload: FrameSchema = { type: "string", pattern: "^[A-Za-z0-9_-]+$" };

const signal = (type: string): FrameSchema => ({
  type: "object",
  required: ["type"],
  properties: { type: { type: "string", const: type } },
  additionalProperties: false,
});

export const FRAME_SCHEMAS = {
  inbox: signal("inbox"),
  official: signal("official"),
  ephemeral: {
    type: "object",
    required: ["type", "chatId", "payload"],
    properties: { type: { type: "string", const: "ephemeral" }, chatId, payload },
    additionalProperties: false,
  },
} satisfies Record<string, FrameSchema>;

export type ServerFrame = { type: "inbox" } | { type: "official" } | EphemeralFrame;
export interface EphemeralFrame {
  type: "ephemeral";
  chatId: string;
  payload: string;
}

export function matches(schema: FrameSchema, value: unknown): boolean {
  if (schema.type === "string") {
    if (typeof value !== "string") return false;
    if (schema.const !== undefined && value !== schema.const) return false;
    if (schema.maxLength !== undefined && value.length > schema.maxLength) return false;
    return schema.pattern === undefined || new RegExp(schema.pattern).test(value);
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  if (!(schema.required ?? []).every((key) => key in record)) return false;
  const properties = schema.properties ?? {};
  return Object.entries(record).every(([key, field]) => {
    const property = properties[key];
    return property ? matches(property, field) : schema.additionalProperties !== false;
  });
}

/** The ephemeral frame a client sent, or undefined for anything the service ignores. */
export function readClientFrame(text: string): EphemeralFrame | undefined {
  if (Buffer.byteLength(text) > MAX_CLIENT_FRAME_BYTES) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return undefined;
  }
  return matches(FRAME_SCHEMAS.ephemeral, value) ? (value as EphemeralFrame) : undefined;
}

/** The text of a service frame, checked against its schema. */
export function frameText(frame: ServerFrame): string {
  if (!matches(FRAME_SCHEMAS[frame.type], frame)) throw new Error(`realtime: a malformed "${frame.type}" frame`);
  return JSON.stringify(frame);
}
