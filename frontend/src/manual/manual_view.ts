// Manual view: the built-in guide in the interface language. It loads nothing and keeps no state.

import "./manual_view.css";
import { appState } from "../core/state";
import { escapeHtml } from "../core/html";
import type { ViewModule } from "../core/ui_module";
import { manualText, type ManualGuide, type ManualStep } from "./manual_text";

function titledItem(step: ManualStep, tag: string): string {
  return `<${tag}><strong>${escapeHtml(step.title)}</strong><span>${escapeHtml(step.text)}</span></${tag}>`;
}

function introSection(g: ManualGuide): string {
  return `
    <section class="manual-intro">
      <h3>${escapeHtml(g.introTitle)}</h3>
      <p>${escapeHtml(g.introText)}</p>
      <div class="manual-toc">
        <a href="#manual-api-key">${escapeHtml(g.tocApi)}</a>
        <a href="#manual-usage">${escapeHtml(g.tocUsage)}</a>
        <a href="#manual-settings">${escapeHtml(g.tocSettings)}</a>
      </div>
    </section>`;
}

function apiSection(g: ManualGuide): string {
  const steps = g.apiSteps.map(
    (step, i) => `
        <article class="manual-image-step">
          <div class="manual-step-heading"><span>${i + 1}</span><strong>${escapeHtml(step.title)}</strong></div>
          <img class="manual-image" src="${escapeHtml(step.image ?? "")}" alt="${escapeHtml(step.title)}" loading="lazy">
          <p class="manual-caption">${escapeHtml(step.text)}</p>
        </article>`,
  );
  return `
    <section class="manual-section" id="manual-api-key">
      <div>
        <p class="eyebrow">${escapeHtml(g.apiStepLabel)}</p>
        <h3>${escapeHtml(g.apiTitle)}</h3>
        <p>${escapeHtml(g.apiIntro)}</p>
      </div>
      <div class="manual-image-grid">${steps.join("")}</div>
    </section>`;
}

function usageSection(g: ManualGuide): string {
  return `
    <section class="manual-section" id="manual-usage">
      <div>
        <p class="eyebrow">${escapeHtml(g.usageStepLabel)}</p>
        <h3>${escapeHtml(g.usageTitle)}</h3>
      </div>
      <ol class="manual-steps">${g.usageSteps.map((step) => titledItem(step, "li")).join("")}</ol>
      <div class="manual-note">
        <strong>${escapeHtml(g.readerViewTitle)}</strong>
        <p>${escapeHtml(g.readerViewText)}</p>
      </div>
    </section>`;
}

function settingsSection(g: ManualGuide): string {
  return `
    <section class="manual-section" id="manual-settings">
      <div>
        <p class="eyebrow">${escapeHtml(g.settingsStepLabel)}</p>
        <h3>${escapeHtml(g.settingsTitle)}</h3>
        <p>${escapeHtml(g.settingsIntro)}</p>
      </div>
      <div class="manual-settings-list">${g.settingsItems.map((item) => titledItem(item, "div")).join("")}</div>
    </section>`;
}

export function renderManualView(): string {
  const g = manualText(appState.uiLocale);
  return `
    <main class="workspace manual-workspace">
      <section class="reader-header">
        <div><p class="eyebrow">${escapeHtml(g.helpLabel)}</p><h2>${escapeHtml(g.title)}</h2></div>
      </section>
      <section class="manual-panel">
        ${introSection(g)}
        ${apiSection(g)}
        ${usageSection(g)}
        ${settingsSection(g)}
      </section>
    </main>`;
}

export const manualView: ViewModule = { render: renderManualView };
