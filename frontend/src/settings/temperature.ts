// The temperature a field's text denotes, as the page commands and the settings save send it.

const DEFAULT_TEMPERATURE = 0.5;

/** The number a temperature field denotes; 0.5 when it is blank or no number. */
export function temperatureOf(text: string): number {
  const trimmed = text.trim();
  const value = trimmed === "" ? NaN : Number(trimmed);
  return Number.isFinite(value) ? value : DEFAULT_TEMPERATURE;
}
