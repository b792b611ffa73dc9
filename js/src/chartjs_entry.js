// Chart.js with every chart type, scale and plugin registered, exposed to
// the chart page as `Chart`.
import Chart from 'chart.js/auto';

globalThis.Chart = Chart;
